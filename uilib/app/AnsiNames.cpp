#include "app/AnsiNames.h"

#include "CodePages.h"

BOOL AnsiFormOf(LPCWSTR pszWide, CString& out)
{
    out.Empty();
    if (!pszWide)
        return FALSE;
    // No best fit either (the one conversion refuses it): "\u0101" made "a"
    // would name another file as surely as "?".
    bool lossless = false;
    const std::wstring wide(pszWide);
    const std::string narrow = CodePageFromWide(wide, CP_ACP, &lossless);
    // What the code page composes or folds on the way back is no round trip.
    std::wstring back;
    if (!lossless || !WideFromCodePage(narrow, CP_ACP, &back) || back != wide)
        return FALSE;
    out = narrow.c_str();
    return TRUE;
}

BOOL ReachableAnsiPath(LPCWSTR pszWide, CString& out)
{
    if (AnsiFormOf(pszWide, out))
        return TRUE;
    // The short form names the same file and no other: it holds no wildcard.
    WCHAR shortPath[2 * MAX_PATH] = L"";
    const DWORD length = pszWide ? ::GetShortPathNameW(pszWide, shortPath, ARRAYSIZE(shortPath)) : 0;
    if (length == 0 || length >= ARRAYSIZE(shortPath) || !AnsiFormOf(shortPath, out))
        return FALSE;
    return TRUE;
}

BOOL ReachableAnsiTarget(LPCWSTR pszWide, CString& out)
{
    const std::wstring wide(pszWide ? pszWide : L"");
    // A wildcard (what a code page put for a character it has no form for)
    // names other files, or none.
    if (wide.find_first_of(L"?*") != std::wstring::npos) {
        out.Empty();
        return FALSE;
    }
    if (ReachableAnsiPath(pszWide, out))
        return TRUE;
    const size_t cut = wide.find_last_of(L'\\');
    CString folder, name;
    if (cut == std::wstring::npos || cut + 1 == wide.size() ||
        ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ||
        !ReachableAnsiPath(wide.substr(0, cut).c_str(), folder) || !AnsiFormOf(wide.substr(cut + 1).c_str(), name)) {
        out.Empty();
        return FALSE;
    }
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    out = folder + name;
    return TRUE;
}

std::wstring MessageNaming(LPCSTR pszFormat, LPCWSTR pszName)
{
    const std::wstring format = WideFromAnsi(pszFormat);
    std::wstring text;
    bool named = false;
    for (size_t at = 0; at < format.size(); at++) {
        if (format[at] == L'%' && at + 1 < format.size()) {
            if (format[at + 1] == L'%') {
                text += L'%';
                at++;
                continue;
            }
            if (format[at + 1] == L's' && !named) {
                text += pszName ? pszName : L"";
                named = true;
                at++;
                continue;
            }
        }
        text += format[at];
    }
    return text;
}
