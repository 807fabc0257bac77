// CArchive: buffered binary serialization over a CFile, little-endian, in the
// classic byte layout other programs read:
//  - a string is a length prefix and its bytes without a terminator; the prefix
//    is one byte below 255, else 0xFF and 16 bits below 0xFFFE, else 0xFF,
//    0xFFFF and 32 bits (0xFF 0xFFFE announces a wide string, read and converted);
//  - a count is 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
// Reading past the end or a damaged length throws CArchiveException.
#pragma once

#include "core/File.h"

#include <vector>

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes (and so flushes) unless bNoFlushOnDelete was given; errors are dropped here.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const { return cur_ == max_; }
    CFile* GetFile() const { return m_pFile; }

    // Bytes read; fewer than asked only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();

    // A line of text (without its "\r\n") and the text of a string, no terminator.
    BOOL ReadString(CString& rString);
    void WriteString(LPCSTR lpsz);

    void WriteCount(DWORD dwCount);
    DWORD ReadCount();

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(short v) { return Put(v); }
    CArchive& operator<<(int v) { return Put(static_cast<LONG>(v)); }
    CArchive& operator<<(unsigned v) { return Put(static_cast<DWORD>(v)); }
    CArchive& operator<<(LONG v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(short& v) { return Get(v); }
    CArchive& operator>>(int& v) { LONG l; Get(l); v = l; return *this; }
    CArchive& operator>>(unsigned& v) { DWORD d; Get(d); v = d; return *this; }
    CArchive& operator>>(LONG& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }

    CDocument* m_pDocument = nullptr;

private:
    template <typename T>
    CArchive& Put(T v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    template <typename T>
    CArchive& Get(T& v)
    {
        ReadExactly(&v, sizeof v);
        return *this;
    }
    void ReadExactly(void* lpBuf, UINT n);
    void FillBuffer();
    void CheckMode(bool wantLoad) const;
    DWORD ReadStringLength(bool& wide);

    friend CArchive& operator>>(CArchive& ar, CString& s);

    UINT m_nMode;
    CFile* m_pFile;
    std::vector<BYTE> own_;
    BYTE* buf_;
    UINT bufSize_;
    BYTE* cur_;
    BYTE* max_;
};

CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
