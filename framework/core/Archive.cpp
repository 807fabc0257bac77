/*
 * Moves typed values, strings and lines to or from a CFile through one buffer, in one direction
 * for each archive. Between cur_ and max_ lies the free room when storing and the unread data when
 * loading; Flush empties a full buffer and FillBuffer refills a drained one. Everything else is
 * built on Read and Write, which check the direction first. Close or the destructor must run while
 * the file still exists, to write what is buffered; after that the archive has no file and refuses
 * to read or write.
 */
#include "core/Archive.h"

#include <algorithm>
#include <cstring>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_nMode(nMode), m_pFile(pFile)
{
    // A caller's buffer of under 128 bytes is passed over for one the archive owns; a larger one
    // must outlive the archive.
    bufSize_ = nBufSize >= 128 ? static_cast<UINT>(nBufSize) : 128;
    if (lpBuf && nBufSize >= 128) {
        buf_ = static_cast<BYTE*>(lpBuf);
    } else {
        own_.resize(bufSize_);
        buf_ = own_.data();
    }
    cur_ = buf_;
    // Storing fills towards the end of the buffer; loading has nothing yet.
    max_ = IsLoading() ? buf_ : buf_ + bufSize_;
}

CArchive::~CArchive()
{
    if (!m_pFile)
        return;
    // Dropping the file without Close leaves what is still buffered unwritten.
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    // An exception must not leave a destructor: it would end the program.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void CArchive::CheckMode(bool wantLoad) const
{
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::generic);
    if (wantLoad && !IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    if (!wantLoad && IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
}

void CArchive::FillBuffer()
{
    // At the end of the file n is 0 and cur_ equals max_, which Read takes as its sign to stop.
    UINT n = m_pFile->Read(buf_, bufSize_);
    cur_ = buf_;
    max_ = buf_ + n;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckMode(true);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (cur_ == max_) {
            // Large reads go straight to the file once the buffer is drained.
            if (nMax - done >= bufSize_) {
                UINT n = m_pFile->Read(out + done, nMax - done);
                done += n;
                break;
            }
            FillBuffer();
            if (cur_ == max_)
                break;
        }
        UINT n = std::min<UINT>(nMax - done, static_cast<UINT>(max_ - cur_));
        std::memcpy(out + done, cur_, n);
        cur_ += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExactly(void* lpBuf, UINT n)
{
    if (Read(lpBuf, n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckMode(false);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        UINT room = static_cast<UINT>(max_ - cur_);
        if (room == 0) {
            Flush();
            // The older bytes have just gone out, so writing past the buffer keeps the order.
            if (nMax >= bufSize_) {
                m_pFile->Write(in, nMax);
                return;
            }
            continue;
        }
        UINT n = std::min(room, nMax);
        std::memcpy(cur_, in, n);
        cur_ += n;
        in += n;
        nMax -= n;
    }
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        if (cur_ != buf_)
            m_pFile->Write(buf_, static_cast<UINT>(cur_ - buf_));
        // Reached once the write has returned: one that throws leaves the bytes in the buffer.
        cur_ = buf_;
    } else if (cur_ != max_) {
        // Give back what was buffered but not consumed, so the file position is exact.
        m_pFile->Seek(-static_cast<LONG>(max_ - cur_), CFile::current);
        cur_ = max_ = buf_;
    }
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    // The archive is finished even when the last write fails.
    struct Detach {
        // Its destructor runs on a return and on a throw alike, so the archive's own destructor
        // does not try the failed flush again.
        CArchive* ar;
        ~Detach() { ar->m_pFile = nullptr; }
    } detach{this};
    if (IsStoring())
        Flush();
}

void CArchive::Abort()
{
    m_pFile = nullptr;
}

BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    std::string line;
    bool any = false;
    char ch;
    // A last line without a newline still counts: "a\nb" gives "a", then "b", then FALSE. An empty
    // line gives TRUE.
    while (Read(&ch, 1) == 1) {
        any = true;
        if (ch == '\n')
            break;
        line += ch;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(line.data(), static_cast<int>(line.size()));
    return any;
}

void CArchive::WriteString(LPCSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

void CArchive::WriteCount(DWORD dwCount)
{
    // 0xFFFF itself takes the long form, since in 16 bits it would read back as the marker.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << dwCount;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

DWORD CArchive::ReadStringLength(bool& wide)
{
    BYTE b;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w;
    *this >> w;
    if (w == 0xFFFE) {
        // The wide-string marker: the real length prefix follows.
        wide = true;
        return ReadStringLength(wide);
    }
    if (w < 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

CArchive& operator<<(CArchive& ar, const CString& s)
{
    DWORD len = static_cast<DWORD>(s.GetLength());
    // A length of 300 is written as FF 2C 01. Lengths 0xFFFE and 0xFFFF go to the 32-bit form,
    // because both are markers when read as 16 bits.
    if (len < 0xFF) {
        ar << static_cast<BYTE>(len);
    } else if (len < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
    }
    ar.Write(static_cast<LPCSTR>(s), len);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    bool wide = false;
    DWORD len = ar.ReadStringLength(wide);
    // Beyond this the doubling below would overflow 32 bits and too few bytes would be read.
    if (wide && len > 0x7FFFFFFF)
        AfxThrowArchiveException(CArchiveException::badIndex);
    DWORD bytes = wide ? len * 2 : len;
    // Read in pieces: a damaged length must meet the end of the data, not a huge allocation.
    std::string data;
    const DWORD kPiece = 65536;
    while (data.size() < bytes) {
        DWORD n = std::min<DWORD>(kPiece, bytes - static_cast<DWORD>(data.size()));
        size_t at = data.size();
        data.resize(at + n);
        ar.ReadExactly(&data[at], n);
    }
    if (!wide) {
        s = CString(data.data(), static_cast<int>(data.size()));
    } else {
        std::wstring text(len, L'\0');
        if (len)
            std::memcpy(&text[0], data.data(), bytes);
        s = CString(text.c_str());
    }
    return ar;
}
