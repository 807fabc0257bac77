/*
 * Writes one WAVE file per run from messages posted to this thread. OnOpen lays down the headers
 * and leaves the data chunk open, OnWrite appends to it, and OnClose or OnQuit completes the file.
 * The memory that open and write messages carry is released here. A failure is posted to the
 * capture thread whose id came with the open message, while the closed event tells waiters that no
 * file is held.
 */
#include "WriteSoundFile.h"

#include "RecordMessages.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CWriteSoundFile, CWinThread)
    ON_THREAD_MESSAGE(kWriteOpen, OnOpen)
    ON_THREAD_MESSAGE(kWriteData, OnWrite)
    ON_THREAD_MESSAGE(kWriteClose, OnClose)
    ON_THREAD_MESSAGE(kWriteQuit, OnQuit)
END_MESSAGE_MAP()

namespace {
// The "fmt " chunk holds the whole 18-byte record, its extra size included.
const LONG kFormatSize = 18;
}  // namespace

// Manual reset, so one wait does not use the signal up, and set from the start because no file is
// open yet.
CWriteSoundFile::CWriteSoundFile() : m_hClosed(::CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

CWriteSoundFile::~CWriteSoundFile()
{
    // Close sets m_hClosed, so it has to run before the handle is closed.
    Close();
    if (m_hClosed)
        ::CloseHandle(m_hClosed);
}

void CWriteSoundFile::OnOpen(WPARAM wParam, LPARAM lParam)
{
    RecordOpenBlock* block = reinterpret_cast<RecordOpenBlock*>(lParam);
    // A file left open is finished, but the event stays as the dialog set
    // it: a new run has begun and its file is not closed.
    CloseFile();
    m_captureThread = static_cast<DWORD>(wParam);
    m_bFailed = false;
    if (!block)
        return;
    ::ResetEvent(m_hClosed);
    MMIOINFO info = {};
    m_hFile = ::mmioOpenA(block->name, &info, MMIO_CREATE | MMIO_WRITE | MMIO_EXCLUSIVE | MMIO_ALLOCBUF);
    bool ok = m_hFile != nullptr;
    if (ok) {
        m_riff = {};
        m_riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        MMCKINFO format = {};
        format.ckid = mmioFOURCC('f', 'm', 't', ' ');
        format.cksize = kFormatSize;
        m_data = {};
        m_data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        block->format.cbSize = 0;
        // Ascending from the format chunk puts the position after it; the data chunk is not
        // ascended from, so later writes land inside it.
        ok = ::mmioCreateChunk(m_hFile, &m_riff, MMIO_CREATERIFF) == MMSYSERR_NOERROR &&
             ::mmioCreateChunk(m_hFile, &format, 0) == MMSYSERR_NOERROR &&
             ::mmioWrite(m_hFile, reinterpret_cast<const char*>(&block->format), kFormatSize) == kFormatSize &&
             ::mmioAscend(m_hFile, &format, 0) == MMSYSERR_NOERROR &&
             ::mmioCreateChunk(m_hFile, &m_data, 0) == MMSYSERR_NOERROR;
    }
    std::free(block);
    if (!ok) {
        // The run cannot be kept: the capture thread ends it and says so.
        if (m_hFile) {
            ::mmioClose(m_hFile, 0);
            m_hFile = nullptr;
        }
        ::SetEvent(m_hClosed);
        ::PostThreadMessageA(m_captureThread, kRecWriterFailed, info.wErrorRet ? info.wErrorRet : 1, 0);
    }
}

void CWriteSoundFile::OnWrite(WPARAM, LPARAM lParam)
{
    WAVEHDR* copy = reinterpret_cast<WAVEHDR*>(lParam);
    // After one failed write the rest of the run is dropped, so the capture thread hears of it
    // once and not for every buffer.
    if (m_hFile && copy && !m_bFailed && copy->dwBytesRecorded > 0) {
        const LONG size = static_cast<LONG>(copy->dwBytesRecorded);
        if (::mmioWrite(m_hFile, copy->lpData, size) != size) {
            m_bFailed = true;
            ::PostThreadMessageA(m_captureThread, kRecWriterFailed, MMIOERR_CANNOTWRITE, 0);
        }
    }
    FreeWaveBuffer(copy);
}

void CWriteSoundFile::OnClose(WPARAM, LPARAM)
{
    Close();
}

void CWriteSoundFile::CloseFile()
{
    // Inner chunk first: each ascend fills in its chunk's final size, and the RIFF size has to
    // cover the finished data chunk.
    if (m_hFile) {
        ::mmioAscend(m_hFile, &m_data, 0);
        ::mmioAscend(m_hFile, &m_riff, 0);
        ::mmioClose(m_hFile, 0);
        m_hFile = nullptr;
    }
}

void CWriteSoundFile::Close()
{
    CloseFile();
    if (m_hClosed)
        ::SetEvent(m_hClosed);
}

void CWriteSoundFile::OnQuit(WPARAM, LPARAM)
{
    Close();
    ::PostQuitMessage(0);
}
