/*
 * Runs the guide dialog around m_tasks, one flag per task indexed like kTaskControls, and the
 * stored ShowGuide setting. OnInitDialog fills the members and DoDataExchange carries them to the
 * controls; OnOK and OnCancel read the controls back and save the setting. ChosenTask looks at the
 * members, so it reflects the last exchange.
 */
#include "guide/GuideDlg.h"

#include "KovaApp.h"
#include "res/Resource.h"

namespace {

enum { kAlwaysShow = 1170, kBitmap = 1013, kBitmapPlace = 1150, kDiscGroup = 1174, kMusicGroup = 1173 };

// Per task: its radio button, its description text and the button's icon.
struct TaskControls {
    int button;
    int description;
    UINT icon;
};
// Rows must keep the order of CGuideDlg::Task, as the row number also indexes m_tasks: row 2 is
// kRip, with button 1168 and text 1051.
const TaskControls kTaskControls[CGuideDlg::kTasks] = {
    {1163, 1169, 514},                // burn a music CD
    {1166, 1049, IDI_GUIDE_MP3},      // burn an MP3 CD
    {1168, 1051, IDI_GUIDE_RIP},      // rip
    {1172, 1052, IDI_GUIDE_RECORD},   // record
    {1165, 1048, IDI_GUIDE_CONVERT},  // convert
    {1167, 1050, 503},                // play
};

}  // namespace

BEGIN_MESSAGE_MAP(CGuideDlg, CDialog)
    // The descriptions lie between 1048 and 1169; the radios share the code
    // (BN_CLICKED is STN_CLICKED) and are told apart in the handler.
    ON_CONTROL_RANGE(STN_CLICKED, 1048, 1169, OnDescription)
END_MESSAGE_MAP()

int CGuideDlg::ChosenTask() const
{
    for (int i = 0; i < kTasks; ++i)
        if (m_tasks[i])
            return i;
    return -1;
}

void CGuideDlg::DoDataExchange(CDataExchange* pDX)
{
    for (int i = 0; i < kTasks; ++i)
        DDX_Check(pDX, kTaskControls[i].button, m_tasks[i]);
    DDX_Check(pDX, kAlwaysShow, m_bShowGuide);
}

BOOL CGuideDlg::OnInitDialog()
{
    static const UINT kTexts[] = {1165, 1163, 1166, 1167, 1170, 1048, 1169, 1049, 1050, 1051, 1052, 1174, 1173,
                                  IDOK, IDCANCEL, 0};
    CKovaApp* app = KovaGetApp();
    app->TranslateDialog(this, kTexts);
    SetWindowText(UITranslate("What are you going to do?"));
    m_bShowGuide = static_cast<int>(app->GetProfileInt("Settings", "ShowGuide", 1));
    for (int i = 0; i < kTasks; ++i) {
        app->SetButtonIcon(this, kTaskControls[i].button, kTaskControls[i].icon);
        m_tasks[i] = i == kBurnMusic ? 1 : 0;
    }
    if (m_nBitmap) {
        m_hBitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nBitmap),
                                                      IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
        // The control does not take ownership of the bitmap; the destructor deletes it.
        if (m_hBitmap)
            SendDlgItemMessage(kBitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hBitmap));
    }
    CRect place;
    GetDlgItem(kBitmapPlace)->GetWindowRect(&place);
    ScreenToClient(&place);
    GetDlgItem(kBitmap)->MoveWindow(&place);
    // Comes last because the base call runs UpdateData(FALSE), which shows the members set above.
    CDialog::OnInitDialog();
    return TRUE;
}

// A click on text 1051 matches row 2 and makes m_tasks {0, 0, 1, 0, 0, 0}. A radio button in the
// range, such as 1163, matches no description and changes nothing here.
void CGuideDlg::OnDescription(UINT id)
{
    for (int i = 0; i < kTasks; ++i) {
        if (kTaskControls[i].description != static_cast<int>(id))
            continue;
        for (int j = 0; j < kTasks; ++j)
            m_tasks[j] = j == i ? 1 : 0;
        UpdateData(FALSE);
        return;
    }
}

void CGuideDlg::StoreShowGuide()
{
    AfxGetApp()->WriteProfileInt("Settings", "ShowGuide", m_bShowGuide);
}

void CGuideDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    StoreShowGuide();
    EndDialog(IDOK);
}

void CGuideDlg::OnCancel()
{
    // Cancelling still saves the ShowGuide choice, so the check box is read first.
    UpdateData(TRUE);
    StoreShowGuide();
    EndDialog(IDCANCEL);
}
