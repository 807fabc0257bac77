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
