#include "list/TokenScanner.h"

#include <cstring>

UINT CTokenScanner::s_nCodePage = CP_ACP;

int CTokenScanner::CharBytes(LPCSTR p)
{
    return ::IsDBCSLeadByteEx(s_nCodePage, static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
}

BOOL CTokenScanner::IsDelimiter(LPCSTR pszDelimiters) const
{
    return *m_pszPos && CharBytes(m_pszPos) == 1 && std::strchr(pszDelimiters, *m_pszPos) != nullptr;
}

LPCSTR CTokenScanner::Read(LPCSTR pszDelimiters, BOOL bDelimiters)
{
    int n = 0;
    while (*m_pszPos && IsDelimiter(pszDelimiters) == bDelimiters) {
        int bytes = CharBytes(m_pszPos);
        // The last byte of the buffer is the terminator's; a double-byte
        // character that would not fit whole waits for the next piece.
        if (n + bytes > kBufferSize - 1)
            break;
        std::memcpy(m_szResult + n, m_pszPos, static_cast<size_t>(bytes));
        n += bytes;
        m_pszPos += bytes;
    }
    m_szResult[n] = 0;
    return m_szResult;
}
