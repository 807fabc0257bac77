#include "RecordSound.h"

#include "PlaySound.h"
#include "RecordMessages.h"
#include "RecorderApi.h"
#include "app/UIApp.h"
#include "WaveDisplay.h"
#include "WriteSoundFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CRecordSound, CWinThread)
    ON_THREAD_MESSAGE(kRecStart, OnStart)
    ON_THREAD_MESSAGE(kRecStop, OnStop)
    ON_THREAD_MESSAGE(kRecLinkMonitor, OnLinkMonitor)
    ON_THREAD_MESSAGE(kRecQuit, OnQuit)
    ON_THREAD_MESSAGE(kRecLinkWriter, OnLinkWriter)
    ON_THREAD_MESSAGE(kRecPause, OnPause)
    ON_THREAD_MESSAGE(kRecContinue, OnContinue)
    ON_THREAD_MESSAGE(kRecWriterFailed, OnWriterFailed)
    ON_THREAD_MESSAGE(kRecPrepare, OnPrepare)
    ON_THREAD_MESSAGE(MM_WIM_DATA, OnBufferBack)
END_MESSAGE_MAP()

namespace {

// How long a stop waits for the input to hand back the buffers it holds.
const DWORD kInputReturnBoundMs = 3000;

CString InputError(const char* english, MMRESULT code)
{
    char system[MAXERRORLENGTH] = "";
    RecorderCalls().waveInGetErrorTextA(code, system, sizeof system);
    CString text;
    text.Format(UITranslate(english), static_cast<unsigned>(code), system);
    return text;
}

}  // namespace

CRecordSound::CRecordSound(int rate, int channels, int bits, LPCSTR path)
    : m_format(MakeWaveFormat(rate, channels, bits)), m_path(path ? path : "")
{
    ::InitializeCriticalSection(&m_errorLock);
}

CRecordSound::~CRecordSound()
{
    ::DeleteCriticalSection(&m_errorLock);
}

int CRecordSound::ExitInstance()
{
    if (m_hIn)
        EndRun();
    return CWinThread::ExitInstance();
}

CString CRecordSound::TakeError()
{
    ::EnterCriticalSection(&m_errorLock);
    CString text = m_strError;
    m_strError.Empty();
    ::LeaveCriticalSection(&m_errorLock);
    return text;
}

void CRecordSound::PostToDialog(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hDialog)
        ::PostMessageA(m_hDialog, message, wParam, lParam);
}

DWORD CRecordSound::TakeRecordedBytes()
{
    // Cleared before the count is read: a buffer counted after the read finds
    // no report waiting and posts one.
    ::InterlockedExchange(&m_nReportWaiting, 0);
    return m_nTotal;
}

void CRecordSound::ReportRecorded()
{
    if (!m_hDialog || ::InterlockedExchange(&m_nReportWaiting, 1) != 0)
        return;
    if (!::PostMessageA(m_hDialog, kRecordedBytes, 0, static_cast<LPARAM>(m_nTotal)))
        ::InterlockedExchange(&m_nReportWaiting, 0);
}

void CRecordSound::OnPrepare(WPARAM, LPARAM lParam)
{
    RecordRun* run = reinterpret_cast<RecordRun*>(lParam);
    if (!run)
        return;
    // A new run's settings; a run still going keeps its own.
    if (!m_hIn) {
        m_format = run->format;
        m_path = run->path;
        m_nTotal = 0;
        m_pMonitor = nullptr;
    }
    delete run;
}

void CRecordSound::OnLinkMonitor(WPARAM, LPARAM lParam)
{
    m_pMonitor = reinterpret_cast<CPlaySound*>(lParam);
}

void CRecordSound::OnLinkWriter(WPARAM, LPARAM lParam)
{
    m_pWriter = reinterpret_cast<CWriteSoundFile*>(lParam);
}

bool CRecordSound::QueueBuffer()
{
    WAVEHDR* buffer = NewWaveBuffer(static_cast<DWORD>(m_format.nBlockAlign) * kFramesPerBuffer);
    if (!buffer)
        return false;
    if (RecorderCalls().waveInPrepareHeader(m_hIn, buffer, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        FreeWaveBuffer(buffer);
        return false;
    }
    m_out.push_back(buffer);
    if (RecorderCalls().waveInAddBuffer(m_hIn, buffer, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        m_out.pop_back();
        RecorderCalls().waveInUnprepareHeader(m_hIn, buffer, sizeof(WAVEHDR));
        FreeWaveBuffer(buffer);
        return false;
    }
    return true;
}

void CRecordSound::OnStart(WPARAM, LPARAM)
{
    if (m_hIn)
        return;
    HWAVEIN in = nullptr;
    MMRESULT result = RecorderCalls().waveInOpen(&in, WAVE_MAPPER, &m_format, m_nThreadID, 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
        Fail(InputError("Open recorder:%x:%s", result));
        return;
    }
    m_hIn = in;
    m_bInRun = true;
    m_nTotal = 0;
    for (int i = 0; i < kQueued; ++i)
        QueueBuffer();
    // The file first: what the input delivers from the start has a place.
    if (m_pWriter) {
        RecordOpenBlock* block = static_cast<RecordOpenBlock*>(std::calloc(1, sizeof(RecordOpenBlock)));
        if (block) {
            lstrcpynA(block->name, m_path.c_str(), sizeof block->name);
            block->format = m_format;
            m_pWriter->PostThreadMessage(kWriteOpen, m_nThreadID, reinterpret_cast<LPARAM>(block));
        }
    }
    result = RecorderCalls().waveInStart(m_hIn);
    if (result != MMSYSERR_NOERROR) {
        Fail(InputError("Start recorder:%x:%s", result));
        return;
    }
    ::InterlockedExchange(&m_nRecording, 1);
    if (m_pMonitor)
        m_pMonitor->PostThreadMessage(kPlayOpen, 0, 0);
}

void CRecordSound::OnBufferBack(WPARAM, LPARAM lParam)
{
    WAVEHDR* buffer = reinterpret_cast<WAVEHDR*>(lParam);
    auto at = std::find(m_out.begin(), m_out.end(), buffer);
    if (!buffer || at == m_out.end())
        return;
    m_out.erase(at);
    RecorderCalls().waveInUnprepareHeader(m_hIn, buffer, sizeof(WAVEHDR));
    // Only what the input recorded: a buffer returned early by a pause or a
    // stop is part-filled, and the rest of it is stale.
    const DWORD bytes = std::min(buffer->dwBytesRecorded, buffer->dwBufferLength);
    if (bytes > 0) {
        if (m_pWriter) {
            if (WAVEHDR* copy = CopyWaveBuffer(buffer, bytes)) {
                if (!m_pWriter->PostThreadMessage(kWriteData, m_nThreadID, reinterpret_cast<LPARAM>(copy)))
                    FreeWaveBuffer(copy);
            }
            m_nTotal += bytes;
            ReportRecorded();
        }
        if (m_pDisplay)
            m_pDisplay->AddData(buffer->lpData, static_cast<int>(bytes));
    }
    buffer->dwBufferLength = bytes;
    if (bytes > 0 && m_pMonitor && m_pMonitor->PostThreadMessage(kPlayBuffer, m_nThreadID, reinterpret_cast<LPARAM>(buffer)))
        buffer = nullptr;
    FreeWaveBuffer(buffer);
    if (m_bInRun)
        QueueBuffer();
}

void CRecordSound::OnPause(WPARAM, LPARAM)
{
    // The input keeps its empty buffers; the one it was filling comes back
    // with what it holds.
    if (m_hIn)
        RecorderCalls().waveInStop(m_hIn);
}

void CRecordSound::OnContinue(WPARAM, LPARAM)
{
    if (m_hIn)
        RecorderCalls().waveInStart(m_hIn);
}

void CRecordSound::EndRun()
{
    m_bInRun = false;
    ::InterlockedExchange(&m_nRecording, 0);
    if (m_hIn) {
        RecorderCalls().waveInStop(m_hIn);
        RecorderCalls().waveInReset(m_hIn);
        // The reset hands every buffer back through the queue; they are
        // written now, before the writer hears of the close.
        ServeOnly(MM_WIM_DATA, [this] { return m_out.empty(); }, kInputReturnBoundMs);
        // An input that kept buffers past the bound keeps its handle and
        // them: closing would free memory it may still fill.
        if (m_out.empty())
            RecorderCalls().waveInClose(m_hIn);
        else
            m_out.clear();
        m_hIn = nullptr;
    }
    if (m_pMonitor)
        m_pMonitor->PostThreadMessage(kPlayStop, 0, 0);
    if (m_pWriter)
        m_pWriter->PostThreadMessage(kWriteClose, 0, 0);
}

void CRecordSound::OnStop(WPARAM, LPARAM)
{
    EndRun();
}

void CRecordSound::Fail(const CString& text)
{
    ::EnterCriticalSection(&m_errorLock);
    m_strError = text;
    ::LeaveCriticalSection(&m_errorLock);
    EndRun();
    PostToDialog(kRecordEnded, 1, 0);
}

void CRecordSound::OnWriterFailed(WPARAM wParam, LPARAM)
{
    if (!m_bInRun)
        return;
    CString text;
    text.Format(UITranslate("Create recorder file:%x:%s"), static_cast<unsigned>(wParam), m_path.c_str());
    Fail(text);
}

void CRecordSound::OnQuit(WPARAM, LPARAM)
{
    if (m_hIn)
        EndRun();
    ::PostQuitMessage(0);
}
