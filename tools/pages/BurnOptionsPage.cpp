/*
 * Moves burn settings between a device record and the controls of a child page. LoadFromDevice
 * copies the record into the members and combos, and Apply validates the controls and copies them
 * back; both need m_pDevice set and the page's window created. Speeds and disc types travel as
 * item data, so a combo position is never stored in the record. LayoutHost works on the
 * surrounding dialog instead, sizing it by the shared s_nExpanded flag.
 */
#include "BurnOptionsPage.h"

#include "ToolsResource.h"
#include "app/UIApp.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(CBurnOptionsPage, CChildPageDlg)

int CBurnOptionsPage::s_nExpanded = 1;

namespace {

const int kMaxCopies = 128;

// Shows or hides a control by id; an id the page does not have is skipped.
void ShowControl(CWnd* page, int id, bool show)
{
    if (CWnd* control = page->GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

CBurnOptionsPage::CBurnOptionsPage() : CChildPageDlg(IDD_BURN_OPTIONS) {}

BOOL CBurnOptionsPage::OnInitDialog()
{
    CChildPageDlg::OnInitDialog();
    static const int translated[] = {IDC_BASIC_OPTIONS, IDC_ADVANCED_OPTIONS, IDOK,      IDCANCEL,
                                     IDC_SPEED_LABEL,   IDC_TEST_ONLY,        IDC_TEST_AND_BURN, IDC_BURN,
                                     IDC_COPIES_LABEL,  IDC_EJECT,            IDC_CD_TEXT,       IDC_TYPE_LABEL};
    // The captions from the dialog template double as the lookup keys, so changing one in the
    // resource also changes the key it is translated by.
    for (int id : translated) {
        if (CWnd* control = GetDlgItem(id)) {
            CString text;
            control->GetWindowText(text);
            control->SetWindowText(UITranslate(text));
        }
    }
    // UDM_SETRANGE32 takes the lower limit first and the upper one second, the reverse of the
    // older UDM_SETRANGE.
    SendDlgItemMessage(IDC_COPIES_SPIN, UDM_SETRANGE32, 1, kMaxCopies);
    SendDlgItemMessage(IDC_COPIES_SPIN, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(IDC_COPIES)->GetSafeHwnd()));
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions: UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads them. The
// two combos are attached on the first exchange, so m_speed and m_type are unusable before the
// window exists.
void CBurnOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SPEED, m_speed);
    DDX_Control(pDX, IDC_TYPE, m_type);
    DDX_Check(pDX, IDC_TEST_ONLY, m_nTestOnly);
    DDX_Check(pDX, IDC_TEST_AND_BURN, m_nTestAndBurn);
    DDX_Check(pDX, IDC_BURN, m_nBurn);
    DDX_Check(pDX, IDC_CD_TEXT, m_nCdText);
    DDX_Check(pDX, IDC_EJECT, m_nEject);
    // The spin control stops at 1 and 128; typed digits could go past it.
    DDX_Text(pDX, IDC_COPIES, m_nCopies);
    // Must directly follow the DDX_Text for the same field, because a refused value puts the focus
    // back on the edit control exchanged last.
    DDV_MinMaxInt(pDX, m_nCopies, 1, kMaxCopies);
}

BOOL CBurnOptionsPage::LoadFromDevice()
{
    if (!m_pDevice || !GetSafeHwnd())
        return 0;
    CdDeviceInfo& device = *m_pDevice;
    // Emptied first so that loading a second time, or for another device, does not add the entries
    // again.
    m_speed.ResetContent();
    m_type.ResetContent();
    static const struct {
        const char* text;
        int type;
    } types[] = {{"Music CD", 0}, {"MP3 CD", 2}, {"Data CD", 1}};
    // The type code is kept as item data because list order and code differ: "MP3 CD" comes second
    // but has code 2, "Data CD" third with code 1.
    for (const auto& type : types)
        m_type.SetItemData(m_type.AddString(UITranslate(type.text)), static_cast<DWORD_PTR>(type.type));

    // -1 means the device has no type to show. It equals CB_ERR, so Apply, finding nothing
    // selected, writes the same -1 back.
    bool typed = device.burnType != -1;
    ShowControl(this, IDC_TYPE, typed);
    ShowControl(this, IDC_TYPE_LABEL, typed);
    m_type.SetCurSel(-1);
    for (int i = 0; typed && i < m_type.GetCount(); ++i) {
        if (static_cast<int>(m_type.GetItemData(i)) == device.burnType)
            m_type.SetCurSel(i);
    }
    // CD-TEXT is offered for type 0, the music disc, alone. Hiding the box does not clear it;
    // m_nCdText still goes through Apply.
    ShowControl(this, IDC_CD_TEXT, device.burnType == 0);

    bool speeds = device.maxWriteSpeed > 0;
    ShowControl(this, IDC_SPEED, speeds);
    ShowControl(this, IDC_SPEED_LABEL, speeds);
    m_speed.SetCurSel(-1);
    // Lists 1x, 2x and then the even speeds up to the maximum: a limit of 8 gives 1, 2, 4, 6, 8,
    // and a limit of 5 ends at 4. At 150 KB/s per step, 8x reads "8x 1200 KB/s". A writeSpeed that
    // is not among them leaves the combo without a selection.
    for (int speed = 1; speeds && speed <= device.maxWriteSpeed; speed = speed == 1 ? 2 : speed + 2) {
        char text[48];
        std::snprintf(text, sizeof text, "%dx %d KB/s", speed, 150 * speed);
        int item = m_speed.AddString(text);
        m_speed.SetItemData(item, static_cast<DWORD_PTR>(speed));
        if (speed == device.writeSpeed)
            m_speed.SetCurSel(item);
    }

    m_nTestOnly = device.testOnly;
    m_nTestAndBurn = device.testAndBurn;
    m_nBurn = device.burn;
    m_nCdText = device.cdText;
    m_nCopies = device.copies;
    m_nEject = device.ejectWhenDone;
    return UpdateData(FALSE);
}

BOOL CBurnOptionsPage::Apply()
{
    // UpdateData may already have changed some members when it refuses the copies, so nothing is
    // copied to the device until it has succeeded.
    if (!m_pDevice || !GetSafeHwnd() || !UpdateData(TRUE))
        return FALSE;
    CdDeviceInfo& device = *m_pDevice;
    // Without a known maximum the speed combo is empty and hidden, so the record's writeSpeed is
    // kept instead of being overwritten with CB_ERR.
    if (device.maxWriteSpeed > 0) {
        int item = m_speed.GetCurSel();
        // No choice gives the combo's error value, which leaves the speed out
        // of the engine's command.
        device.writeSpeed = item == CB_ERR ? CB_ERR : static_cast<int>(m_speed.GetItemData(item));
    }
    int type = m_type.GetCurSel();
    device.burnType = type == CB_ERR ? CB_ERR : static_cast<int>(m_type.GetItemData(type));
    device.copies = m_nCopies;
    device.testOnly = m_nTestOnly;
    device.testAndBurn = m_nTestAndBurn;
    device.burn = m_nBurn;
    device.cdText = m_nCdText;
    device.ejectWhenDone = m_nEject;
    return TRUE;
}

void CBurnOptionsPage::EnableControls(BOOL enable)
{
    static const int ids[] = {IDC_SPEED, IDC_TEST_ONLY, IDC_TEST_AND_BURN, IDC_BURN,
                              IDC_CD_TEXT, IDC_EJECT, IDC_COPIES, IDC_COPIES_SPIN};
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

// Folding changes the host's height alone. Callers set s_nExpanded first; this method just reads
// it. A host without the progress bar or the page placeholder is left as it is, since their
// positions give the two heights.
int CBurnOptionsPage::LayoutHost(CWnd* host)
{
    CWnd* progress = host ? host->GetDlgItem(IDC_HOST_PROGRESS) : nullptr;
    CWnd* placeholder = host ? host->GetDlgItem(IDC_HOST_PAGE) : nullptr;
    if (!progress || !placeholder)
        return 0;
    CRect progressRect, pageRect, window;
    progress->GetWindowRect(&progressRect);
    placeholder->GetWindowRect(&pageRect);
    host->ScreenToClient(&progressRect);
    host->ScreenToClient(&pageRect);
    host->GetWindowRect(&window);
    CString label = UITranslate("&Option");
    label += s_nExpanded ? " <<" : " >>";
    if (CWnd* button = host->GetDlgItem(IDC_HOST_OPTION))
        button->SetWindowText(label);
    // Shown, the host ends 30 pixels below the placeholder's bottom; folded, 35 below the progress
    // bar's. With bottoms at 300 and 120 that makes 330 and 155.
    int height = s_nExpanded ? pageRect.bottom + 30 : progressRect.bottom + 35;
    host->SetWindowPos(nullptr, window.left, window.top, window.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
    host->CenterWindow();
    return 0;
}
