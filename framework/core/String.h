// CString: a growable 8-bit character string with the operations the UI code is
// written in. The text is always NUL-terminated; GetLength counts the bytes
// before the terminator the string was built with.
//
// A CString passed through "..." (Format, printf) must be cast to LPCSTR: it is
// not a bare pointer.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // A resource id in pointer form (MAKEINTRESOURCE) loads that string.
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength) : s_(pch && nLength > 0 ? std::string(pch, nLength) : std::string()) {}
    explicit CString(char ch, int nRepeat = 1) : s_(nRepeat > 0 ? nRepeat : 0, ch) {}
    // From a wide string, converted with the ANSI code page.
    CString(LPCWSTR pwsz);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz) { s_ = psz ? psz : ""; return *this; }
    CString& operator=(char ch) { s_.assign(1, ch); return *this; }

    CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
    CString& operator+=(LPCSTR psz) { if (psz) s_ += psz; return *this; }
    CString& operator+=(char ch) { s_ += ch; return *this; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); s_.shrink_to_fit(); }

    operator LPCSTR() const { return s_.c_str(); }
    char GetAt(int nIndex) const { return s_.at(static_cast<size_t>(nIndex)); }
    void SetAt(int nIndex, char ch) { s_.at(static_cast<size_t>(nIndex)) = ch; }
    // Templated so that int, unsigned and size_t indexes do not compete with the
    // built-in subscript through the pointer conversion.
    template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
    char operator[](I nIndex) const { return s_.at(static_cast<size_t>(nIndex)); }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const;
    int CollateNoCase(LPCSTR psz) const;

    // Out-of-range arguments are clipped, as callers slice with computed offsets.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    void Format(LPCSTR pszFormat, ...);
    void Format(UINT nFormatID, ...);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormat(LPCSTR pszFormat, ...);

    // From the string table of the resource module; FALSE (and empty) when absent.
    BOOL LoadString(UINT nID);

    // A writable buffer of at least nMinBufLength characters plus the terminator;
    // ReleaseBuffer(-1) takes the length up to the first NUL.
    LPSTR GetBuffer(int nMinBufLength = 0);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() { s_.shrink_to_fit(); }
    LPSTR LockBuffer() { return GetBuffer(); }
    void UnlockBuffer() {}

    const std::string& str() const { return s_; }

private:
    std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

// The iSubString-th field of a string of fields separated by chSep (document
// strings, status prompts). FALSE when there are fewer fields.
BOOL AfxExtractSubString(CString& rString, LPCSTR pszFullString, int iSubString, char chSep = '\n');
