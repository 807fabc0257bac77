/*
 * Drives a recording from the dialog: OnOK moves m_nState from stopped to recording and between
 * recording and paused, and posts each step to the capture thread. The reports come back as
 * kRecordedBytes and kRecordEnded messages. A stop goes through ToStopped, which waits for the
 * writer's ClosedEvent before the controls return and SaveTo may read the temporary file. These
 * waits pump messages, so handlers run inside them; m_bBusy keeps a second start, stop or save
 * from beginning there. At the end EndThreads comes before the temporary file is deleted.
 */
#include "RecorderDlg.h"

#include "DiscOperation.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "MessageWait.h"
#include "TempNames.h"
#include "PlaySound.h"
#include "RecordMessages.h"
#include "RecordSound.h"
#include "ToolsResource.h"
#include "WaveDisplay.h"
#include "WriteSoundFile.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CRecorderDlg, CDialog)
    ON_BN_CLICKED(IDC_REC_FINISH, OnFinish)
    ON_BN_CLICKED(IDC_REC_SAVE, OnSave)
    ON_BN_CLICKED(IDC_REC_FORMAT, OnFormat)
    ON_BN_CLICKED(IDC_REC_PLAYING, OnPlaying)
    ON_BN_CLICKED(IDC_REC_MICROPHONE, OnSource)
    ON_BN_CLICKED(IDC_REC_LINE_IN, OnSource)
    ON_BN_CLICKED(IDC_REC_CD, OnSource)
    ON_BN_CLICKED(IDC_REC_BARS, OnBars)
    ON_BN_CLICKED(IDC_REC_LINE, OnLine)
    ON_WM_VSCROLL()
    ON_MESSAGE(MM_MIXM_CONTROL_CHANGE, OnMixerChange)
    ON_WM_TIMER()
    ON_MESSAGE(kRecordEnded, OnRecordEnded)
    ON_MESSAGE(kRecordedBytes, OnRecordedBytes)
END_MESSAGE_MAP()

namespace {

const UINT_PTR kSecondTimer = 100;
// Greyed from Begin until the wait for the writer's close is over, pauses included. With the
// format button among them, RecordingFormat gives the same answer for the whole run, which
// ApplyMonitor needs when it is called in the middle of one.
const UINT kSettings[] = {IDC_REC_MICROPHONE, IDC_REC_LINE_IN, IDC_REC_CD,         IDCANCEL,
                          IDC_REC_SAVE,       IDC_REC_FORMAT,  IDC_REC_LENGTH_SPIN, IDC_REC_LENGTH};
// Indexed by m_nSource, so the order must stay that of the radio buttons: 0 microphone, 1 line in,
// 2 CD.
const DWORD kSources[] = {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERLINE_COMPONENTTYPE_SRC_LINE,
                          MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC};

// A thread of ours that the dialog waits for and deletes itself.
template <class Thread>
Thread* StartThread(Thread* thread)
{
    // With auto-delete on, MFC would delete the object and close its handle when the thread ends,
    // and EndThreads could neither wait on m_hThread nor delete the object.
    thread->m_bAutoDelete = FALSE;
    if (!thread->CreateThread()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

}  // namespace

CRecorderDlg::CRecorderDlg(CWnd* pParent) : CDialog(IDD_RECORDER, pParent), m_pFormat(new MediaFileInfo) {}

CRecorderDlg::~CRecorderDlg()
{
    // After OnCancel the pointers are null and this does nothing; it counts when the dialog goes
    // another way. The file is deleted after it, as the writer may hold it open until then.
    EndThreads();
    if (!m_strTemp.IsEmpty())
        ::DeleteFileA(m_strTemp);
    // A capture thread left running past its bound may still feed the
    // visualiser: it keeps it.
    if (!m_bCaptureLeft)
        delete m_pDisplay;
    delete m_pFormat;
}

void CRecorderDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_REC_OUTPUT, m_output);
    DDX_Control(pDX, IDC_REC_VOLUME, m_slider);
    DDX_CBString(pDX, IDC_REC_OUTPUT, m_strOutput);
    // Gives the index of the checked button within its group, or -1 when none is checked.
    DDX_Radio(pDX, IDC_REC_MICROPHONE, m_nSource);
    DDX_Check(pDX, IDC_REC_PLAYING, m_nPlaying);
    DDX_Text(pDX, IDC_REC_LENGTH, m_nLength);
    // 0 stands for no fixed length. A number outside the range makes UpdateData(TRUE) fail, and
    // OnOK then starts nothing.
    DDV_MinMaxInt(pDX, m_nLength, 0, 32767);
}

int CRecorderDlg::MicrophoneChannels()
{
    // LineChannels gives 0 when there is no mixer or no such line, so a microphone that can't be
    // asked is recorded in mono.
    return m_mixer.LineChannels(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) == 2 ? 2 : 1;
}

BOOL CRecorderDlg::OnInitDialog()
{
    // The base class runs the first data exchange, which attaches m_output and m_slider to their
    // windows; nothing below may use them earlier.
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_REC_FROM_GROUP, 1024, IDC_REC_FORMAT_GROUP, 1012, IDC_REC_TIME_LABEL,
                                      IDC_REC_MICROPHONE, IDC_REC_LINE_IN, IDC_REC_CD, IDC_REC_PLAYING,
                                      IDC_REC_FORMAT, IDC_REC_FIXED_LENGTH, IDC_REC_KB_LABEL, IDC_REC_PROGRESS_GROUP,
                                      IDC_REC_SAVE, IDOK, IDC_REC_FINISH, IDCANCEL, 0};
    KovaTranslateDialog(this, translated);
    KovaSetButtonIcon(this, IDC_REC_LINE, IDI_REC_LINE);
    KovaSetButtonIcon(this, IDC_REC_BARS, IDI_REC_BARS);

    m_mixer.Open(GetSafeHwnd());
    // The microphone comes last, to agree with m_nSource = 0 below. A line the card lacks only
    // makes Select return false, and the dialog opens all the same.
    m_mixer.Select(MIXERLINE_COMPONENTTYPE_SRC_LINE, false);
    m_mixer.Select(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, false);
    m_mixer.Select(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true);
    // The slider is upside down so that up is louder.
    if (m_volume.Open(GetSafeHwnd(), MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE)) {
        // A vertical slider has its smallest position at the top, hence the signs: a volume range
        // of 0 to 65535 becomes -65535 to 0, with full volume at the top. OnVScroll and
        // OnMixerChange turn the sign in the same way.
        m_slider.SetRange(-m_volume.m_nMaximum, -m_volume.m_nMinimum);
        m_slider.SetPos(-m_volume.GetVolume());
    }

    m_nSource = 0;
    m_nPlaying = 1;
    m_nLength = 0;
    m_bStereo = MicrophoneChannels() == 2;
    m_b16Bits = TRUE;
    m_nRate = 44100;
    m_pFormat->SetPath(UITranslate("Record format"));
    m_pFormat->SetFormatName("WAV");
    m_pFormat->bits = 16;
    m_pFormat->rate = m_nRate;
    m_pFormat->channels = m_bStereo ? 2 : 1;

    m_bNotCreated = TRUE;
    m_output.ShowWindow(SW_HIDE);
    m_strOutput = m_output.LoadHistory("RecordFiles", "HistoryPath");
    SetWindowText(UITranslate("Recorder"));
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_REC_LENGTH_SPIN));
    spin->SetBuddy(GetDlgItem(IDC_REC_LENGTH));
    spin->SetRange32(0, 32767);

    // Ticks as long as the dialog lives; OnTimer decides which ticks count.
    SetTimer(kSecondTimer, 1000, nullptr);
    m_nElapsed = 0;
    m_nState = 0;
    SetDlgItemText(IDC_REC_ELAPSED, "00:00:00");
    GetDlgItem(IDC_REC_FINISH)->EnableWindow(FALSE);
    GetDlgItem(IDC_REC_SAVE)->EnableWindow(FALSE);
    m_bSaved = TRUE;

    ShowAnimation(GetDlgItem(IDC_REC_ANIMATION), IDR_AVI_RECORD, 0);
    m_pDisplay = new CWaveDisplay;
    CWnd* area = GetDlgItem(IDC_REC_VISUALISER);
    m_pDisplay->m_hWnd = area->GetSafeHwnd();
    CRect client;
    area->GetClientRect(&client);
    m_pDisplay->SetRect(&client);
    m_pDisplay->SetMode(CWaveDisplay::kModeLine);

    // One path serves every run of this dialog: it is passed to the threads at each Begin, read by
    // SaveTo and deleted at the end.
    m_strTemp = KovaMakeTempName(nullptr, "WAV").c_str();
    UpdateData(FALSE);
    return TRUE;
}

WAVEFORMATEX CRecorderDlg::RecordingFormat() const
{
    // m_nChannels and m_nBits are taken from m_bStereo and m_b16Bits only in OnOK, so the channels
    // and depth chosen in OnFormat count from the next Begin.
    return MakeWaveFormat(m_nRate, m_nChannels, m_nBits);
}

void CRecorderDlg::EnableSettings(BOOL enable)
{
    for (UINT id : kSettings)
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
}

void CRecorderDlg::CreateThreads()
{
    // The window and the visualiser are set while the object has no thread yet, so the thread
    // finds both from its first message on. StartThread gives back null for a thread that could
    // not be created, which OnOK checks for both.
    m_pRecord = new CRecordSound(m_nRate, m_nChannels, m_nBits, m_strTemp);
    m_pRecord->SetDialog(GetSafeHwnd(), m_pDisplay);
    m_pRecord = StartThread(m_pRecord);
    m_pWriter = StartThread(new CWriteSoundFile);
    if (m_pRecord && m_pWriter)
        m_pRecord->PostThreadMessage(kRecLinkWriter, 0, reinterpret_cast<LPARAM>(m_pWriter));
    m_bNotCreated = FALSE;
}

void CRecorderDlg::OnOK()
{
    // Enter arrives here as well as the button. m_bBusy is set while a wait pumps messages, when a
    // new run would meet a file that is still being closed.
    if (m_bBusy || !UpdateData(TRUE))
        return;
    m_nChannels = m_bStereo ? 2 : 1;
    m_nBits = m_b16Bits ? 16 : 8;
    m_bSaved = FALSE;
    GetDlgItem(IDC_REC_ANIMATION)->ShowWindow(SW_SHOW);

    PCMWAVEFORMAT display = {};
    display.wf.wFormatTag = WAVE_FORMAT_PCM;
    display.wf.nChannels = static_cast<WORD>(m_pFormat->channels);
    display.wf.nSamplesPerSec = static_cast<DWORD>(m_nRate);
    // Bytes for one sample of all channels: 2 channels of 16 bits make 2 * 16 / 8 = 4, and at
    // 44100 samples a second the next line gives 176400 bytes a second.
    display.wf.nBlockAlign = static_cast<WORD>(m_pFormat->channels * m_pFormat->bits / 8);
    display.wf.nAvgBytesPerSec = display.wf.nSamplesPerSec * display.wf.nBlockAlign;
    display.wBitsPerSample = static_cast<WORD>(m_pFormat->bits);
    m_pDisplay->SetFormat(&display);
    m_pDisplay->Start();

    if (m_bNotCreated)
        CreateThreads();
    if (!m_pRecord || !m_pWriter) {
        AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
        return;
    }
    switch (m_nState) {
    case 0: {
        // The new run's format first: the monitor link posted after it
        // survives, and the writer's file counts as held from now on.
        RecordRun* run = new RecordRun{RecordingFormat(), static_cast<LPCSTR>(m_strTemp)};
        // Once posted, the run is the capture thread's; only when the post fails does it still
        // belong to the dialog.
        if (!m_pRecord->PostThreadMessage(kRecPrepare, 0, reinterpret_cast<LPARAM>(run)))
            delete run;
        ::ResetEvent(m_pWriter->ClosedEvent());
        // A thread takes its messages in the order they were posted: the format, then the
        // monitor's link, then the start. The link is thus in place before the first buffer comes
        // back.
        ApplyMonitor();
        // Set before the thread has answered. A start that fails comes back as kRecordEnded, whose
        // handler returns to state 0, and until m_nRecording is set OnTimer does not count.
        m_nState = 1;
        m_pRecord->PostThreadMessage(kRecStart, 0, 0);
        SetDlgItemText(IDOK, UITranslate("&Pause"));
        AnimateControl(GetDlgItem(IDC_REC_ANIMATION), TRUE);
        break;
    }
    case 1:
        ApplyMonitor();
        // State 2 also holds the clock, since OnTimer counts in state 1 only.
        m_nState = 2;
        m_pRecord->PostThreadMessage(kRecPause, 0, 0);
        SetDlgItemText(IDOK, UITranslate("&Continue"));
        AnimateControl(GetDlgItem(IDC_REC_ANIMATION), FALSE);
        break;
    default:
        ApplyMonitor();
        m_nState = 1;
        m_pRecord->PostThreadMessage(kRecContinue, 0, 0);
        SetDlgItemText(IDOK, UITranslate("&Pause"));
        AnimateControl(GetDlgItem(IDC_REC_ANIMATION), TRUE);
        break;
    }
    EnableSettings(FALSE);
    GetDlgItem(IDC_REC_FINISH)->EnableWindow(TRUE);
}

void CRecorderDlg::OnPlaying()
{
    // The box may be changed at any time, also during a run. Before the first Begin there is no
    // capture thread to link, and OnOK calls ApplyMonitor again to make up for it.
    UpdateData(TRUE);
    ApplyMonitor();
}

void CRecorderDlg::ApplyMonitor()
{
    // Runs at every press of the main button and every click on the box, so it must stand
    // repeating: the monitor's thread is created once, at first need, and later calls only send it
    // the format, the link and the open again.
    if (m_nPlaying) {
        if (!m_pMonitor) {
            m_pMonitor = StartThread(new CPlaySound(RecordingFormat()));
        } else {
            // The block travels with the message. If the post fails nobody else will have it, so
            // it is released here, with free because it came from malloc.
            WAVEFORMATEX* format = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX)));
            *format = RecordingFormat();
            if (!m_pMonitor->PostThreadMessage(kPlayFormat, 0, reinterpret_cast<LPARAM>(format)))
                std::free(format);
        }
        if (!m_pMonitor)
            return;
        if (m_pRecord)
            m_pRecord->PostThreadMessage(kRecLinkMonitor, 0, reinterpret_cast<LPARAM>(m_pMonitor));
        m_pMonitor->PostThreadMessage(kPlayOpen, 0, 0);
    } else if (m_pMonitor) {
        // The link goes first, so no buffer follows the stop.
        if (m_pRecord)
            m_pRecord->PostThreadMessage(kRecLinkMonitor, 0, 0);
        m_pMonitor->PostThreadMessage(kPlayStop, 0, 0);
    }
}

void CRecorderDlg::OnSource()
{
    UpdateData(TRUE);
    // The check keeps the -1 of an empty radio group away from the array.
    if (m_nSource >= 0 && m_nSource < 3)
        m_mixer.Select(kSources[m_nSource], true);
}

void CRecorderDlg::OnBars()
{
    m_pDisplay->SetMode(CWaveDisplay::kModeBars);
}

void CRecorderDlg::OnLine()
{
    m_pDisplay->SetMode(CWaveDisplay::kModeLine);
}

void CRecorderDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The length's spin button sends this message too, and it goes to the base class. For the
    // slider a position of -40000 sets the volume 40000.
    if (pScrollBar && pScrollBar->GetSafeHwnd() == m_slider.GetSafeHwnd()) {
        m_volume.SetVolume(-m_slider.GetPos());
        return;
    }
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

LRESULT CRecorderDlg::OnMixerChange(WPARAM wParam, LPARAM lParam)
{
    // Both m_mixer and m_volume report to this window, so changes to other controls arrive as
    // well. Setting the position from code sends no WM_VSCROLL, so the change does not come back
    // as a new SetVolume. A volume of -1 means it could not be read, and the slider stays.
    if (m_volume.IsOurs(wParam, lParam)) {
        long volume = m_volume.GetVolume();
        if (volume >= 0)
            m_slider.SetPos(-volume);
    }
    return 0;
}

void CRecorderDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kSecondTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Counts only while the dialog's state and the capture thread both say recording: ticks before
    // a good start, in a pause or after a stop add nothing.
    if (m_nState != 1 || !m_pRecord || !m_pRecord->m_nRecording)
        return;
    ++m_nElapsed;
    SetDlgItemText(IDC_REC_ELAPSED, ElapsedText(m_nElapsed));
    BOOL ok = FALSE;
    // With 5 in the box the fifth counted tick ends the recording. An empty box, text that is no
    // number, or 0 lets it run on.
    int length = static_cast<int>(GetDlgItemInt(IDC_REC_LENGTH, &ok, FALSE));
    if (ok && length > 0 && m_nElapsed >= length)
        OnFinish();
}

bool CRecorderDlg::WaitPumping(HANDLE handle, DWORD boundMs)
{
    // The handle is looked at before the messages are served: what the
    // threads posted before they set it is handled before the wait ends, so
    // the kilobytes shown are the file's.
    KovaWait wait;
    // Only a set handle gives true; a wait that ends for another reason gives false. Any handler
    // of the dialog may run before this returns, so members can have changed by then.
    wait.handle = handle;
    wait.boundMs = boundMs;
    return KovaWaitMessages(wait) == KovaWaitEnd::Signalled;
}

void CRecorderDlg::ToStopped()
{
    // First of all, because the wait below serves messages: a kRecordEnded handled there finds
    // state 0 and does not come in here again, and timer ticks no longer count.
    m_nState = 0;
    SetDlgItemText(IDOK, UITranslate("&Begin"));
    GetDlgItem(IDC_REC_FINISH)->EnableWindow(FALSE);
    m_nElapsed = 0;
    m_pDisplay->Stop();
    AnimateControl(GetDlgItem(IDC_REC_ANIMATION), FALSE);
    // Nothing may reach the file before the writer has let it go: the
    // buttons come back after its report.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    // The wait is bounded by kFileWaitMs and its result is not used here: SaveTo looks at the
    // event itself before it touches the file.
    m_bBusy = true;
    if (m_pWriter)
        WaitPumping(m_pWriter->ClosedEvent(), kFileWaitMs);
    m_bBusy = false;
    // The window may have been destroyed by a message served during the wait; its controls are
    // then gone.
    if (!GetSafeHwnd())
        return;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    // This also enables Save, which OnInitDialog left greyed until a first run is over.
    EnableSettings(TRUE);
}

void CRecorderDlg::OnFinish()
{
    // Reached from the button, from OnTimer at a fixed length and from OnCancel.
    if (m_bBusy)
        return;
    UpdateData(TRUE);
    m_output.SaveHistory(TRUE);
    if (m_nState == 0)
        return;
    // Only asks for the stop; the last buffers are still to be written, which is what the wait in
    // ToStopped is for.
    if (m_pRecord)
        m_pRecord->PostThreadMessage(kRecStop, 0, 0);
    ToStopped();
}

LRESULT CRecorderDlg::OnRecordEnded(WPARAM wParam, LPARAM)
{
    // The text is taken first but shown last, so the box comes up after the file has been waited
    // for. After Finish this report usually arrives inside ToStopped, where the state is already 0
    // and nothing is left to stop; a run that ended by itself is brought to state 0 here.
    CString error = (wParam == 1 && m_pRecord) ? m_pRecord->TakeError() : CString();
    if (m_nState != 0 && !m_bBusy)
        ToStopped();
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONSTOP);
    return 0;
}

LRESULT CRecorderDlg::OnRecordedBytes(WPARAM, LPARAM lParam)
{
    // The count now: the buffers that came while this report waited posted
    // none of their own.
    const DWORD bytes = m_pRecord ? m_pRecord->TakeRecordedBytes() : static_cast<DWORD>(lParam);
    CString text;
    // Units of 1024 bytes with two decimals: 1536 bytes show as 1.50.
    text.Format("%.2f", static_cast<double>(bytes) / 1024.0);
    SetDlgItemText(IDC_REC_KILOBYTES, text);
    return 0;
}

void CRecorderDlg::OnFormat()
{
    m_bStereo = MicrophoneChannels() == 2;
    m_pFormat->outChannels = m_bStereo ? 2 : 1;
    if (KovaFileDialogs().ChooseOutputFormat(m_pFormat, "WAV") != 0)
        return;
    m_b16Bits = m_pFormat->bits == 16;
    m_bStereo = m_pFormat->channels == 2;
    m_nRate = m_pFormat->rate;
}

void CRecorderDlg::OnSave()
{
    if (m_bBusy)
        return;
    UpdateData(TRUE);
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, TRUE, UITranslate("Please select a file"), m_strOutput, "WAV",
                                        m_pFormat) ||
        KovaFileDialogs().Results().GetSize() == 0)
        return;
    // The chosen path goes into the combo, and the exchange reads m_strOutput back from there, so
    // the path saved to is the one the combo shows.
    m_output.AddString(KovaFileDialogs().Results()[0]);
    UpdateData(TRUE);
    SaveTo(m_strOutput);
}

bool CRecorderDlg::SaveTo(LPCSTR path)
{
    // A null path becomes an empty one and is refused by the next test, with m_bSaved left as it
    // was.
    m_strOutput = path ? path : "";
    if (m_strOutput.IsEmpty() || !KovaFiles().CheckUsableOutputName(m_strOutput))
        return false;
    // A file the writer still holds is not complete.
    if (m_pWriter && ::WaitForSingleObject(m_pWriter->ClosedEvent(), 0) != WAIT_OBJECT_0) {
        AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Upper case for the comparison, so that "take.wav" is copied like "take.WAV"; any other
    // extension goes to the converter.
    CString ext = GetPathExt(m_strOutput);
    ext.MakeUpper();
    // Made beside the chosen name and renamed to it once whole: a file the
    // user chose to replace stays as it was when the disk is full.
    const int result = KovaFiles().SaveBeside(m_strOutput, [&](LPCSTR made) -> int {
        if (ext == "WAV")
            return KovaFiles().CopyOneFile(m_strTemp, made) ? 1 : -1;
        // The name says the kind: a name typed with its extension, without
        // the format's options, is converted to that kind.
        CString kind = ext;
        // A name ending in "Mp3" is "MP3" by now and is passed on as "mp3".
        kind.MakeLower();
        m_pFormat->SetFormatName(kind);
        // A result of 0 is not enough: the converted file must also exist, or the save counts as
        // failed.
        return KovaJobs().ConvertFile(UITranslate("Saving file..."), m_strTemp, made, m_pFormat, m_strOutput) == 0 &&
                       ::GetFileAttributesA(made) != INVALID_FILE_ATTRIBUTES
                   ? 1
                   : -1;
    });
    // A failed save sets the flag back even after an earlier good one, so OnCancel asks again.
    const bool saved = result > 0;
    m_bSaved = saved;
    // What SaveBeside refused it has said itself.
    if (result == -1)
        AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
    return saved;
}

void CRecorderDlg::EndThreads()
{
    // The capture thread first: its stop still hands buffers and the close
    // to the others, which must be there to take them.
    if (m_pRecord) {
        // The same steps for each thread: ask it to quit, wait, and delete the object only if the
        // thread has ended, since a running one still uses it. The pointer is cleared either way,
        // so a second call finds nothing to do.
        m_pRecord->PostThreadMessage(kRecQuit, 0, 0);
        if (WaitPumping(m_pRecord->m_hThread, kThreadWaitMs))
            delete m_pRecord;
        else
            m_bCaptureLeft = true;
        m_pRecord = nullptr;
    }
    if (m_pMonitor) {
        m_pMonitor->PostThreadMessage(kPlayQuit, 0, 0);
        if (WaitPumping(m_pMonitor->m_hThread, kThreadWaitMs))
            delete m_pMonitor;
        m_pMonitor = nullptr;
    }
    if (m_pWriter) {
        m_pWriter->PostThreadMessage(kWriteQuit, 0, 0);
        if (WaitPumping(m_pWriter->m_hThread, kThreadWaitMs))
            delete m_pWriter;
        m_pWriter = nullptr;
    }
}

void CRecorderDlg::OnCancel()
{
    // During a wait the exit is ignored; the threads and the file are still in use.
    if (m_bBusy)
        return;
    // Escape or the close box while recording: the recording ends first,
    // as Finish ends it.
    if (m_nState != 0)
        OnFinish();
    // The recording goes with the dialog: a save that was cancelled or
    // failed asks again, until it is saved or the user lets it go.
    while (!m_bSaved &&
           AfxMessageBox(UITranslate("The result has not been saved,save it?"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnSave();
    // Closed while the window still exists, as both mixers send their change messages to it.
    m_mixer.Close();
    m_volume.Close();
    // EndThreads pumps messages too, and from here on no button may start, stop or save anything.
    m_bBusy = true;
    KillTimer(kSecondTimer);
    EndThreads();
    m_bBusy = false;
    if (!m_strTemp.IsEmpty())
        ::DeleteFileA(m_strTemp);
    // Ends the modal loop, so it comes after all that needs the window.
    CDialog::OnCancel();
}

INT_PTR RunRecorderDialog(CWnd* parent)
{
    // OnOK never ends the dialog, so a normal exit gives IDCANCEL.
    CRecorderDlg dialog(parent);
    return dialog.DoModal();
}
