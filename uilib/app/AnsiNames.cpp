/*
 * Turns wide names into ANSI ones and says whether that worked, so callers must check the result
 * before using the text. The target form builds on the other two: it tries the whole path first,
 * then joins a reachable folder with a converted name. Message texts go the opposite way, from
 * ANSI to wide.
 */
#include "app/AnsiNames.h"

#include "CodePages.h"

BOOL AnsiFormOf(LPCWSTR pszWide, CString& out)
{
    std::string ansi;
    const bool whole = pszWide && AnsiFormOfWide(pszWide, &ansi);
    out = ansi.c_str();
    return whole;
}

BOOL ReachableAnsiPath(LPCWSTR pszWide, CString& out)
{
    std::string ansi;
    const bool reached = pszWide && ReachableAnsiForm(pszWide, &ansi);
    out = ansi.c_str();
    return reached;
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
    // A file that exists stops here, since its whole path has just proved unreachable. So does a
    // path with no folder part or no name after the last backslash.
    if (cut == std::wstring::npos || cut + 1 == wide.size() ||
        ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ||
        !ReachableAnsiPath(wide.substr(0, cut).c_str(), folder) || !AnsiFormOf(wide.substr(cut + 1).c_str(), name)) {
        out.Empty();
        return FALSE;
    }
    // The cut drops the backslash: "C:\out\new.zip" gives "C:\out" and "new.zip".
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
            // The first "%s" takes the name and later ones stay as written: "%s: 100%%" with
            // "a.zip" gives "a.zip: 100%".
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
