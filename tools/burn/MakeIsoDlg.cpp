#include "MakeIsoDlg.h"

#include <commctrl.h>

#include "DiscOperation.h"
#include "ImageMakerCommand.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CMakeIsoDlg, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(kMakerAsk, OnMakerAsk)
    ON_MESSAGE(kMakerEnd, OnMakerEnd)
    ON_MESSAGE(kMakerMakingImage, OnMakingImage)
END_MESSAGE_MAP()

CMakeIsoDlg::CMakeIsoDlg(CWnd* pParent) : CDialog(IDD_MAKE_ISO, pParent)
{
    m_strProgramFolder = KovaFiles().AppFolder();
}

void CMakeIsoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ISO_LABEL, m_strLabel);
    DDV_MaxChars(pDX, m_strLabel, 16);
}

BOOL CMakeIsoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDOK, IDCANCEL, IDC_ISO_LABEL_TEXT, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("Make a ISO image"));
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_RIP, 0);
    m_strLabel = "KOVA";
    m_nFolders = m_nFiles = 0;
    int kilobytes = KovaFiles().GetFolderSize(m_strFolder, &m_nFolders, &m_nFiles);
    CString status = m_strFolder, part;
    part.Format(",%d %s", m_nFiles, UITranslate("file(s)"));
    status += part;
    if (m_nFolders > 0) {
        part.Format(",%d %s", m_nFolders, UITranslate("folder(s)"));
        status += part;
    }
    part.Format(",%.2f MB", (kilobytes > 0 ? kilobytes : 0) / 1024.0);
    status += part;
    SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
    SendDlgItemMessage(IDC_ISO_LABEL, EM_LIMITTEXT, 16, 0);
    UpdateData(FALSE);
    return TRUE;
}

void CMakeIsoDlg::EnableButtons(BOOL enable)
{
    GetDlgItem(IDOK)->EnableWindow(enable);
    GetDlgItem(IDCANCEL)->EnableWindow(enable);
}

bool CMakeIsoDlg::ConfirmStop()
{
    if (DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    EndRun(kOperationFailed);
    return true;
}

void CMakeIsoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_nBusy) {
        ConfirmStop();
        return;
    }
    // A stopped run that has not ended yet: nothing new starts over its files.
    if (m_maker.Running())
        return;
    if (!IsFieldValueSafe(static_cast<LPCSTR>(m_strLabel))) {
        DiscMessage(this, "The label holds characters that cannot be used!", MB_OK | MB_ICONSTOP);
        return;
    }
    // The image maker would read the image it writes there back into it.
    if (IsPathInsideFolder(static_cast<LPCSTR>(m_strImage), static_cast<LPCSTR>(m_strFolder))) {
        DiscMessage(this, "Please select a file", MB_OK | MB_ICONINFORMATION);
        return;
    }
    SetDlgItemText(IDOK, UITranslate("&Stop"));
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    m_nBusy = 1;
    m_nFinished = 0;
    m_nElapsed = 0;
    SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(0));
    SetTimer(kElapsedTimer, 1000, nullptr);
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 0, 0);

    // The image maker writes under a name of its own beside the image: a run
    // that fails or is stopped leaves neither a broken image under the
    // user's name nor a lost older file that had it, and one that Kova's end
    // cut short leaves a name the next start removes.
    m_save = SaveBesideRun();
    if (KovaFiles().BeginSaveBeside(m_strImage, &m_save) <= 0 || !m_save.beside) {
        // Without a name beside, a failed run would cut the user's name short.
        if (!m_save.beside)
            m_save = SaveBesideRun();
        EndRun(kOperationFailed);
        return;
    }
    ImageMakerFields fields;
    fields.dialog = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(GetSafeHwnd()));
    fields.progressBar = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(GetDlgItem(IDC_DISC_PROGRESS_BAR)->GetSafeHwnd()));
    fields.image = m_save.made;
    fields.folder = static_cast<LPCSTR>(m_strFolder);
    fields.label = static_cast<LPCSTR>(m_strLabel);
    fields.fileCount = m_nFiles;
    m_commandLine = BuildImageMakerCommand(std::string(static_cast<LPCSTR>(m_strProgramFolder)) + "\\tarvex1.exe", fields);
    if (!m_maker.Start(m_commandLine)) {
        EndRun(kOperationFailed);
        DiscardWorkingImage();
        return;
    }
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Preparing files ..."));
    m_nWaiting = 1;
    ImageMakerRun::PumpResult result = m_maker.Pump(&m_nBusy, nullptr, m_nMakerQuietMs);
    if (result == ImageMakerRun::kSilent) {
        // Hung: ended, so that its working image can go.
        m_maker.WaitForExit(0);
        DiscMessage(this, "The image maker does not answer!", MB_OK | MB_ICONSTOP);
    }
    if (result == ImageMakerRun::kDied || result == ImageMakerRun::kSilent)
        EndRun(kOperationFailed);
    // After a stop the image maker still has to hear it: its files stay its
    // own until it is gone.
    if (GetSafeHwnd())
        m_maker.WaitForExit(kStopWaitMs);
    // Whatever did not become the image goes, once nothing writes it.
    if (!m_maker.Running())
        DiscardWorkingImage();
    m_nWaiting = 0;
    m_nBusy = 0;
    m_nFinished = 1;
    if (GetSafeHwnd())
        EnableButtons(TRUE);
}

LRESULT CMakeIsoDlg::OnMakingImage(WPARAM, LPARAM)
{
    // Posted, it can be served after an end the image maker sent (a sent
    // message goes first): the run's outcome stays shown.
    if (!m_nBusy)
        return 0;
    CString text;
    text.Format(UITranslate("Making image file %s from %s ..."), static_cast<LPCSTR>(m_strImage),
                static_cast<LPCSTR>(m_strFolder));
    SetDlgItemText(IDC_DISC_STATUS_TEXT, text);
    return 0;
}

LRESULT CMakeIsoDlg::OnMakerAsk(WPARAM, LPARAM)
{
    // The dialog manager asks its default button with the same number
    // (DM_GETDEFID), from this thread; the image maker asks from its process.
    if (!::InSendMessage())
        return Default();
    m_maker.Heard();
    return m_nBusy ? kMakerGoOn : 0;
}

LRESULT CMakeIsoDlg::OnMakerEnd(WPARAM wParam, LPARAM)
{
    // An image maker that sends its end, rather than posting it, waits for
    // the answer before it lets go of the image and ends: it has it before
    // the dialog waits for it to end.
    if (::InSendMessage())
        ::ReplyMessage(0);
    // An end after a stop has been shown already.
    if (m_nBusy)
        EndRun(wParam);
    return 0;
}

bool CMakeIsoDlg::PlaceImage()
{
    // The image maker has said its last word; it lets go of the file before
    // the file takes the image's name.
    if (!m_maker.WaitForExit(kStopWaitMs) || m_save.made.empty())
        return false;
    // Beside the image, on its volume: a rename, never a copy over the old one.
    return KovaFiles().EndSaveBeside(&m_save, 1) > 0;
}

void CMakeIsoDlg::DiscardWorkingImage()
{
    // One the image maker still holds stays noted for the next start.
    if (!m_save.made.empty())
        KovaFiles().EndSaveBeside(&m_save, -1);
}

void CMakeIsoDlg::EndRun(WPARAM result)
{
    // Not busy while the image is put in place: a click meanwhile stops nothing.
    m_nBusy = 0;
    bool done = result == kMakerSuccess && PlaceImage();
    if (done) {
        LRESULT high = SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0);
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(high), 0);
    }
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(done ? "Writing finished." : "Writing failed."));
    m_nFinished = 1;
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    SetDlgItemText(IDOK, UITranslate("&Begin"));
    // While a stopped image maker is still running, neither a new run nor
    // leaving is offered.
    EnableButtons(!m_maker.Running());
}

void CMakeIsoDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kElapsedTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (m_nBusy)
        SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(++m_nElapsed));
}

void CMakeIsoDlg::OnCancel()
{
    // Escape and the close box come while "&Exit" is disabled: the run is
    // stopped first, and the dialog goes once the image maker is gone.
    if (m_nBusy && !ConfirmStop())
        return;
    if (m_maker.Running())
        m_maker.WaitForExit(kStopWaitMs);
    KillTimer(kElapsedTimer);
    CDialog::OnCancel();
}

INT_PTR RunMakeIsoDialog(CWnd* parent, const char* folder, const char* image)
{
    CMakeIsoDlg dialog(parent);
    dialog.m_strFolder = folder;
    dialog.m_strImage = image;
    return dialog.DoModal();
}
