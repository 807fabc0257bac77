/*
 * Implements the string operations over a single std::string, s_. Slices go through Mid, which
 * clips its arguments, and formatted text goes through FormatV. Positions and lengths count bytes,
 * so a double-byte character counts as two, and the searches return -1 for no match.
 */
#include "core/String.h"

#include "core/Module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CString::CString(LPCSTR psz)
{
    // A pointer value that fits in 16 bits is a resource id, not an address, so it must be
    // recognised before anything reads through it.
    if (psz && IS_INTRESOURCE(psz))
        LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(psz)));
    else if (psz)
        s_ = psz;
}

CString::CString(LPCWSTR pwsz)
{
    if (!pwsz || !*pwsz)
        return;
    // With -1 as the input length the count includes the terminator: "abc" gives 4, and the last
    // resize drops it to 3.
    int n = WideCharToMultiByte(CP_ACP, 0, pwsz, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return;
    s_.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, pwsz, -1, &s_[0], n, nullptr, nullptr);
    s_.resize(static_cast<size_t>(n - 1));
}

int CString::Compare(LPCSTR psz) const
{
    // Stops at the first NUL, so text after an embedded NUL does not count. The comparison
    // operators in the header rest on this.
    return std::strcmp(s_.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(LPCSTR psz) const
{
    return lstrcmpiA(s_.c_str(), psz ? psz : "") ;
}

int CString::Collate(LPCSTR psz) const
{
    // CompareStringA reports 1, 2 or 3 for less, equal or greater; subtracting CSTR_EQUAL, which
    // is 2, gives -1, 0 or 1.
    return CompareStringA(LOCALE_USER_DEFAULT, 0, s_.c_str(), -1, psz ? psz : "", -1) - CSTR_EQUAL;
}

int CString::CollateNoCase(LPCSTR psz) const
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s_.c_str(), -1, psz ? psz : "", -1) - CSTR_EQUAL;
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    // The start is clipped first so that len - nFirst cannot be negative. For "hello", Mid(3, 10)
    // gives "lo" and Mid(9, 1) gives an empty string.
    nFirst = std::clamp(nFirst, 0, len);
    nCount = std::clamp(nCount, 0, len - nFirst);
    return CString(s_.data() + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    int len = GetLength();
    nCount = std::clamp(nCount, 0, len);
    return Mid(len - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(std::strspn(s_.c_str(), pszCharSet ? pszCharSet : "")));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    // A null set excludes nothing, so the text is kept, while SpanIncluding with a null set
    // returns an empty string.
    return Left(static_cast<int>(std::strcspn(s_.c_str(), pszCharSet ? pszCharSet : "")));
}

void CString::MakeUpper()
{
    if (!s_.empty())
        CharUpperBuffA(&s_[0], static_cast<DWORD>(s_.size()));
}

void CString::MakeLower()
{
    if (!s_.empty())
        CharLowerBuffA(&s_[0], static_cast<DWORD>(s_.size()));
}

void CString::MakeReverse()
{
    std::reverse(s_.begin(), s_.end());
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : s_)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    size_t oldLen = pszOld ? std::strlen(pszOld) : 0;
    if (oldLen == 0)
        return 0;
    std::string with = pszNew ? pszNew : "";
    std::string out;
    int n = 0;
    size_t pos = 0;
    // The search resumes after each hit and never looks at inserted text, so replacing "a" with
    // "aa" in "aaa" ends after three hits with six characters. s_ stays untouched until the swap,
    // so pszOld may point into it.
    for (size_t hit; (hit = s_.find(pszOld, pos, oldLen)) != std::string::npos; pos = hit + oldLen) {
        out.append(s_, pos, hit - pos);
        out += with;
        ++n;
    }
    if (n) {
        out.append(s_, pos, std::string::npos);
        s_.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int nIndex, char ch)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    s_.insert(static_cast<size_t>(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    s_.insert(static_cast<size_t>(nIndex), psz ? psz : "");
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int len = GetLength();
    // The count is not reduced for a negative index: Delete(-2, 3) removes the first three
    // characters.
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex < len && nCount > 0)
        s_.erase(static_cast<size_t>(nIndex), static_cast<size_t>(std::min(nCount, len - nIndex)));
    return GetLength();
}

namespace {
const char kWhiteSpace[] = " \t\r\n\v\f";
}

CString& CString::Trim()
{
    // Trimming the right end first leaves fewer characters for the left erase to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimLeft(char chTarget)
{
    // When the string holds nothing but chTarget, the search gives npos, and erasing that many
    // characters empties it.
    s_.erase(0, s_.find_first_not_of(chTarget));
    return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets)
{
    if (pszTargets && *pszTargets)
        s_.erase(0, s_.find_first_not_of(pszTargets));
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimRight(char chTarget)
{
    // The last character to stay: for "ab" followed by two blanks it is 1, so the cut starts at 2.
    // npos means that nothing stays.
    size_t keep = s_.find_last_not_of(chTarget);
    s_.erase(keep == std::string::npos ? 0 : keep + 1);
    return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets)
{
    if (pszTargets && *pszTargets) {
        size_t keep = s_.find_last_not_of(pszTargets);
        s_.erase(keep == std::string::npos ? 0 : keep + 1);
    }
    return *this;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t hit = s_.find(ch, static_cast<size_t>(nStart));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    // A start equal to the length is allowed here, unlike in the char overload, so an empty pszSub
    // is found at the very end.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t hit = s_.find(pszSub, static_cast<size_t>(nStart));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(char ch) const
{
    size_t hit = s_.rfind(ch);
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    size_t hit = s_.find_first_of(pszCharSet ? pszCharSet : "");
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    va_list copy;
    // The measuring pass uses up its va_list, so it works on a copy and leaves args for the second
    // pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n <= 0) {
        s_.clear();
        return;
    }
    // Formatting into a separate string lets an argument point at this string's own text, which is
    // replaced only by the swap.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), pszFormat, args);
    out.resize(static_cast<size_t>(n));
    s_.swap(out);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString format;
    // A missing id leaves the format empty, and the result is then empty as well.
    format.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    // FormatV replaces the whole content, so the new part is built in its own string and then
    // appended.
    CString more;
    va_list args;
    va_start(args, pszFormat);
    more.FormatV(pszFormat, args);
    va_end(args);
    s_ += more.s_;
}

BOOL CString::LoadString(UINT nID)
{
    // LoadString truncates silently; grow until the text fits with room to spare.
    for (int size = 256; size <= 65536; size *= 2) {
        std::string buf(static_cast<size_t>(size), '\0');
        int n = ::LoadStringA(AfxGetResourceHandle(), nID, &buf[0], size);
        if (n <= 0) {
            s_.clear();
            return FALSE;
        }
        // A result of size - 1 may have been cut off, so 255 characters in a buffer of 256 lead to
        // another try with 512.
        if (n < size - 1) {
            buf.resize(static_cast<size_t>(n));
            s_.swap(buf);
            return TRUE;
        }
    }
    return FALSE;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // Until ReleaseBuffer runs, GetLength reports the enlarged size: GetBuffer(260) on "abc" makes
    // it 260. The pointer is valid only until an operation reallocates the text.
    if (nMinBufLength > GetLength())
        s_.resize(static_cast<size_t>(nMinBufLength));
    return &s_[0];
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    s_.resize(static_cast<size_t>(nNewLength < 0 ? 0 : nNewLength));
    return &s_[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(s_.c_str()));
    // Can only shorten; a length beyond the buffer is clipped to it.
    s_.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b)
{
    // Built by the constructor, so a left operand in MAKEINTRESOURCE form loads that string.
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

BOOL AfxExtractSubString(CString& rString, LPCSTR pszFullString, int iSubString, char chSep)
{
    // Emptied before the source is read, so pszFullString must not point into rString.
    rString.Empty();
    if (!pszFullString || iSubString < 0)
        return FALSE;
    const char* p = pszFullString;
    for (; iSubString > 0; --iSubString) {
        p = std::strchr(p, chSep);
        if (!p)
            return FALSE;
        ++p;
    }
    // The last field has no separator after it and runs to the terminator. For "a\nb\n", index 2
    // is an empty field and returns TRUE, while index 3 returns FALSE.
    const char* end = std::strchr(p, chSep);
    rString = CString(p, end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p)));
    return TRUE;
}
