// Cuts a text into runs of delimiter characters and runs of other characters
// (multi-byte aware), each handed back through one result buffer. A run longer
// than the buffer comes back in pieces: the buffer keeps 4095 bytes and the NUL.
#pragma once

#include <windows.h>

class CTokenScanner {
public:
    enum { kBufferSize = 4096 };

    void Start(LPCSTR pszText)
    {
        m_pszStart = m_pszPos = pszText ? pszText : "";
        m_szResult[0] = 0;
    }
    BOOL HasMore() const { return *m_pszPos != 0; }
    // The characters up to the first delimiter.
    LPCSTR ReadUntil(LPCSTR pszDelimiters) { return Read(pszDelimiters, FALSE); }
    // The run of delimiter characters at the current position.
    LPCSTR ReadWhile(LPCSTR pszDelimiters) { return Read(pszDelimiters, TRUE); }
    BOOL IsDelimiter(LPCSTR pszDelimiters) const;
    LPCSTR GetResult() const { return m_szResult; }

    // The code page whose lead bytes keep their trail byte (tests set it).
    static UINT s_nCodePage;

private:
    LPCSTR Read(LPCSTR pszDelimiters, BOOL bDelimiters);
    // Bytes of the character at p: 2 for a lead byte followed by a trail byte.
    static int CharBytes(LPCSTR p);

    LPCSTR m_pszPos = "";
    LPCSTR m_pszStart = "";
    char m_szResult[kBufferSize] = {};
};
