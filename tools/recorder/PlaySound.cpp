#include "PlaySound.h"

#include "RecordMessages.h"
#include "RecorderApi.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CPlaySound, CWinThread)
    ON_THREAD_MESSAGE(kPlayOpen, OnOpen)
    ON_THREAD_MESSAGE(kPlayStop, OnStop)
    ON_THREAD_MESSAGE(kPlayBuffer, OnPlay)
    ON_THREAD_MESSAGE(MM_WOM_DONE, OnDone)
    ON_THREAD_MESSAGE(kPlayQuit, OnQuit)
    ON_THREAD_MESSAGE(kPlayFormat, OnFormat)
END_MESSAGE_MAP()

namespace {
// How long a stop waits for the output to hand back what it holds.
const DWORD kOutputReturnBoundMs = 3000;
}  // namespace

CPlaySound::CPlaySound(const WAVEFORMATEX& format) : m_format(format) {}

CPlaySound::~CPlaySound() = default;

int CPlaySound::ExitInstance()
{
    Stop();
    return CWinThread::ExitInstance();
}

void CPlaySound::OnFormat(WPARAM, LPARAM lParam)
{
    WAVEFORMATEX* format = reinterpret_cast<WAVEFORMATEX*>(lParam);
    if (format)
        m_format = *format;
    std::free(format);
}

void CPlaySound::OnOpen(WPARAM, LPARAM)
{
    if (m_bOpen)
        return;
    HWAVEOUT out = nullptr;
    // An output that cannot open leaves the monitor closed; the recording
    // goes on without it.
    if (RecorderCalls().waveOutOpen(&out, WAVE_MAPPER, &m_format, m_nThreadID, 0, CALLBACK_THREAD) ==
        MMSYSERR_NOERROR) {
        m_hOut = out;
        m_bOpen = true;
    }
}

void CPlaySound::OnPlay(WPARAM, LPARAM lParam)
{
    WAVEHDR* buffer = reinterpret_cast<WAVEHDR*>(lParam);
    if (!buffer)
        return;
    if (m_bOpen) {
        buffer->dwFlags = 0;
        if (RecorderCalls().waveOutPrepareHeader(m_hOut, buffer, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
            if (RecorderCalls().waveOutWrite(m_hOut, buffer, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
                ++m_nOut;
                return;
            }
            RecorderCalls().waveOutUnprepareHeader(m_hOut, buffer, sizeof(WAVEHDR));
        }
    }
    FreeWaveBuffer(buffer);
}

void CPlaySound::OnDone(WPARAM, LPARAM lParam)
{
    WAVEHDR* buffer = reinterpret_cast<WAVEHDR*>(lParam);
    if (!buffer)
        return;
    if (m_hOut)
        RecorderCalls().waveOutUnprepareHeader(m_hOut, buffer, sizeof(WAVEHDR));
    FreeWaveBuffer(buffer);
    --m_nOut;
    ::InterlockedIncrement(&m_nPlayed);
}

void CPlaySound::OnStop(WPARAM, LPARAM)
{
    Stop();
}

void CPlaySound::Stop()
{
    if (!m_bOpen)
        return;
    RecorderCalls().waveOutReset(m_hOut);
    // The reset hands every buffer back through the queue: they are freed
    // before the output closes, not by a handler that finds it gone.
    ServeOnly(MM_WOM_DONE, [this] { return m_nOut <= 0; }, kOutputReturnBoundMs);
    if (m_nOut <= 0) {
        RecorderCalls().waveOutClose(m_hOut);
        m_hOut = nullptr;
    }
    // An output that kept buffers past the bound keeps its handle: closing
    // it would free memory it still writes to.
    m_bOpen = false;
}

void CPlaySound::OnQuit(WPARAM, LPARAM)
{
    Stop();
    ::PostQuitMessage(0);
}
