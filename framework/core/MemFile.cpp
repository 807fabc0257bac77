/*
 * Implements a file over one memory block, described by its buffer, capacity, length and position.
 * Write and SetLength call GrowFile when the capacity is too small, and GrowFile gets memory
 * through the virtual Alloc and Realloc, so CSharedFile only swaps the allocator for global
 * memory. m_bAutoDelete records whether the file frees the block. Lengths and positions stay at or
 * below 0x7FFFFFFF, so they fit a LONG.
 */
#include "core/MemFile.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
    // Attach calls Close, which finds m_lpBuffer still null from its initializer and frees
    // nothing.
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Close is virtual, but the derived part is gone here: free through this class.
    if (m_lpBuffer && m_bAutoDelete)
        CMemFile::Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    // A fixed buffer holds data already; a growable one starts empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

// The length is reset too, so a caller that needs it must call GetLength first. A block the file
// allocated itself comes from malloc and is the caller's to free.
BYTE* CMemFile::Detach()
{
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // Back to the default, so a block allocated by a later Write is freed by the file again.
    m_bAutoDelete = TRUE;
    return buffer;
}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                                          : static_cast<LONGLONG>(m_nFileSize);
    // Computed in 64 bits, so the sum cannot overflow. With a length of 100, -10 from the end
    // gives 90 and -101 throws. A position past the end is accepted and does not change the
    // length.
    LONGLONG pos = base + lOff;
    if (nFrom > end || pos < 0 || pos > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<SIZE_T>(pos);
    return static_cast<LONG>(pos);
}

void CMemFile::SetLength(DWORD dwNewLen)
{
    if (dwNewLen > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::diskFull);
    if (dwNewLen > m_nBufferSize)
        GrowFile(dwNewLen);
    // Bytes past the old length may hold data from before a shrink: going from 100 to 40 and back
    // to 100 makes bytes 40 to 99 read as zeros.
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
    m_nFileSize = dwNewLen;
    if (m_nPosition > m_nFileSize)
        m_nPosition = m_nFileSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    // The check above keeps this subtraction from wrapping. Length 100, position 90 and a request
    // for 20 give a short read of 10.
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount)
        n = nCount;
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    SIZE_T endPos = m_nPosition + nCount;
    // The first test catches a sum that wraps where SIZE_T has 32 bits.
    if (endPos < m_nPosition || endPos > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::diskFull);
    // Growing comes before any change of state, so a throw leaves position and length as they
    // were.
    if (endPos > m_nBufferSize)
        GrowFile(endPos);
    // A seek past the end leaves a gap that reads back as zeros.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memmove(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = endPos;
    if (endPos > m_nFileSize)
        m_nFileSize = endPos;
}

// Alloc, Realloc and Free must be overridden as a set, because each works on blocks that the
// others made.
BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    std::free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // Zero marks a fixed buffer, and leaving here also keeps the division below from dividing by
    // zero.
    if (m_nGrowBytes == 0)
        AfxThrowFileException(CFileException::diskFull);
    // Rounds up to whole steps: 1500 bytes with a step of 1024 give 2523 / 1024 = 2 steps, so
    // 2048.
    SIZE_T size = (dwNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    BYTE* grown = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
    if (!grown)
        AfxThrowMemoryException();
    // Stored only after success; when the allocation fails, the old block and its capacity remain
    // in use.
    m_lpBuffer = grown;
    m_nBufferSize = size;
}

// ---------------------------------------------------------------------------
CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes) : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags)
{
}

CSharedFile::~CSharedFile()
{
    if (m_lpBuffer && m_bAutoDelete)
        CSharedFile::Free(m_lpBuffer);
    // Must be null before the base destructor runs, or that would pass global memory to std::free.
    m_lpBuffer = nullptr;
}

// Read GetLength before this call, as it resets the length. The block can be larger than the data,
// because capacity grows in whole steps.
HGLOBAL CSharedFile::Detach()
{
    HGLOBAL h = m_hGlobalMemory;
    if (h)
        GlobalUnlock(h);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return h;
}

// The file takes over the handle and frees it on Close unless Detach is called first. The length
// becomes the size of the whole block, which may exceed the size first asked for.
void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow)
{
    Close();
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = static_cast<BYTE*>(GlobalLock(hGlobalMemory));
    m_nBufferSize = m_nFileSize = m_lpBuffer ? GlobalSize(hGlobalMemory) : 0;
    m_nPosition = 0;
    m_bAllowGrow = bAllowGrow;
    m_bAutoDelete = TRUE;
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes)
{
    HGLOBAL h = GlobalAlloc(m_nAllocFlags, nBytes);
    if (!h)
        return nullptr;
    // Free, Realloc and Detach work on the handle, not on the pointer, so it has to be kept.
    m_hGlobalMemory = h;
    return static_cast<BYTE*>(GlobalLock(h));
}

BYTE* CSharedFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    if (!m_bAllowGrow)
        return nullptr;
    // Unlocked so that the block can move; its address may change, hence the new lock below. Added
    // bytes need no zeroing here, since Write and SetLength clear gaps themselves.
    GlobalUnlock(m_hGlobalMemory);
    HGLOBAL h = GlobalReAlloc(m_hGlobalMemory, nBytes, m_nAllocFlags & ~GMEM_ZEROINIT);
    if (!h) {
        m_lpBuffer = static_cast<BYTE*>(GlobalLock(m_hGlobalMemory));  // the old block stays usable
        return nullptr;
    }
    m_hGlobalMemory = h;
    return static_cast<BYTE*>(GlobalLock(h));
}

void CSharedFile::Free(BYTE* lpMem)
{
    if (!m_hGlobalMemory)
        return;
    GlobalUnlock(m_hGlobalMemory);
    GlobalFree(m_hGlobalMemory);
    m_hGlobalMemory = nullptr;
}
