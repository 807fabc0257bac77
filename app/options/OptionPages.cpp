// The three pages of the Options sheet. Every setting they show and write is
// an entry of the settings table (settings/AppSettings.h), which its readers
// share: the frame's ApplySettings and toolbar, the engine's settings
// (DefaultDevice, Datdir, OnTop, OnTaskbar), the disc tools, start-up; the
// associations go to the registry.
#include "options/OptionSheet.h"

#include "KovaApp.h"
#include "CodePages.h"
#include "hub/AppServices.h"
#include "guide/LangPageDlg.h"
#include "helpers/PathHelpers.h"
#include "settings/AppSettings.h"
#include "skinlists/SkinLists.h"

namespace {

// Numbers repeat from page to page: 1016 is kShowMedia on page 1 and kPlayerGroup on page 2. That
// works because each page is a dialog of its own and looks up ids among its own controls only.
// Within one page a number must stay unique.
enum {
    // Page 1
    kFixedFolder = 1000,
    kFromLast = 1009,
    kFromFix = 1010,
    kBrowse = 1012,
    kStartGroup = 1013,
    kDisplayGroup = 1014,
    kShowPath = 1015,
    kShowMedia = 1016,
    kShowHidden = 1017,
    kSkinGroup = 1018,
    kButtonText = 1019,
    kLargeBar = 1020,
    kFlatButton = 1021,
    kSkinList = 1114,
    kSkinPreview = 1116,
    // Page 2
    kPlayerGroup = 1016,
    kOnTop = 1017,
    kOnTaskbar = 1018,
    kDirectSound = 1019,
    kWaveFile = 1020,
    kLayoutGroup = 1021,
    kCddb = 1022,
    kLayoutList = 5000,
    // Page 3
    kClaimType = 1020,
    kTypeList = 1096,
    kTypesGroup = 1097,
    kSelectAll = 1098,
    kLanguage = 1099,
    kOtherGroup = 1127,
};

const int kPreviewSize = 60;

// The page's tab title, translated once when the page is made.
void UseTitle(PROPSHEETPAGEA& psp, CString& title, LPCSTR key)
{
    // The page header keeps only a pointer into this string's buffer. The string therefore has to
    // be a member that lives as long as the page and is not assigned again.
    title = UITranslate(key);
    psp.dwFlags |= PSP_USETITLE;
    psp.pszTitle = title;
}

// "title(file name)" by the name the file has on disk: the entry holds the
// short form of a name the ANSI code page cannot hold, which the user never
// gave it.
std::wstring ShownEntry(const SkinEntry& entry)
{
    std::wstring name = WideFromAnsi(entry.fileName);
    std::wstring title = WideFromAnsi(entry.title);
    if (!entry.path.IsEmpty()) {
        // An entry at C:\Skins\Blue.bmp gives the name "Blue.bmp" and the title "Blue", shown as
        // "Blue(Blue.bmp)". A path without a backslash is taken whole, since npos + 1 is 0, and a
        // name without a dot is its own title.
        const std::wstring path = ShownNameOf(entry.path);
        name = path.substr(path.find_last_of(L'\\') + 1);
        title = name.substr(0, name.find_last_of(L'.'));
    }
    return title + L"(" + name + L")";
}

// Each entry as ShownEntry gives it, its index as item data; the entry of
// `selected` chosen.
void FillNameList(CListBox* list, const std::vector<SkinEntry>& entries, int selected)
{
    list->ResetContent();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const std::wstring text = ShownEntry(entries[i]);
        // The wide message keeps characters the ANSI code page lacks. The position it returns is
        // used from here on, not i, because a sorted list box may insert the text elsewhere.
        int item = static_cast<int>(
            ::SendMessageW(list->GetSafeHwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        if (item >= 0)
            list->SetItemData(item, static_cast<DWORD_PTR>(i));
        if (i == selected)
            list->SetCurSel(item);
    }
}

// The entry the list's selection stands for, or -1.
int SelectedEntry(CListBox* list, int count)
{
    int item = list ? list->GetCurSel() : LB_ERR;
    if (item == LB_ERR)
        return -1;
    // The item data holds the index into the entries, which need not equal the list position. The
    // range check keeps a value that does not fit the vector from being used as an index.
    int entry = static_cast<int>(list->GetItemData(item));
    return entry >= 0 && entry < count ? entry : -1;
}

}  // namespace

// ---- Explorer ---------------------------------------------------------------
BEGIN_MESSAGE_MAP(COptionPropertyPage1, CPropertyPage)
    ON_BN_CLICKED(kLargeBar, OnLargeBar)
    ON_BN_CLICKED(kBrowse, OnBrowse)
    ON_LBN_SELCHANGE(kSkinList, OnSkinChange)
    ON_LBN_DBLCLK(kSkinList, OnSkinDoubleClick)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionPropertyPage1::COptionPropertyPage1(COptionPropertySheet* sheet) : CPropertyPage(IDD), m_pSheet(sheet)
{
    UseTitle(m_psp, m_strTitle, "Explorer");
}

COptionPropertyPage1::~COptionPropertyPage1()
{
    // The page owns the loaded bitmap. By now OnDestroy has taken it out of the preview control,
    // so no window still draws with it.
    if (m_hPreview)
        ::DeleteObject(m_hPreview);
}

void COptionPropertyPage1::DoDataExchange(CDataExchange* pDX)
{
    // The radio value counts from the first button of the group: 0 is kFromLast and 1 is kFromFix.
    DDX_Radio(pDX, kFromLast, m_nStartFrom);
    DDX_Text(pDX, kFixedFolder, m_strFixed);
    DDX_Check(pDX, kShowPath, m_bShowPath);
    DDX_Check(pDX, kShowMedia, m_bShowMedia);
    DDX_Check(pDX, kShowHidden, m_bShowHidden);
    DDX_Check(pDX, kLargeBar, m_bLargeBar);
    DDX_Check(pDX, kButtonText, m_bButtonText);
    DDX_Check(pDX, kFlatButton, m_bFlatButton);
}

BOOL COptionPropertyPage1::OnInitDialog()
{
    static const UINT kTexts[] = {kStartGroup, kFromLast,  kFromFix,   kDisplayGroup, kSkinGroup, kShowPath,
                                  kShowMedia,  kShowHidden, kLargeBar, kFlatButton,   kButtonText, 0};
    CKovaApp* app = KovaGetApp();
    app->TranslateDialog(this, kTexts);
    SetWindowText(m_strTitle);

    // The members are filled before the base class call below, which copies them into the controls
    // through DoDataExchange. A value read after that call would not show.
    m_nStartFrom = app->StartsFromFixedLocation() ? 1 : 0;
    m_strFixed = ReadSetting(KovaSettings::kFixedLocation);
    m_bShowPath = ReadSetting(KovaSettings::kShowPath);
    // The value at opening is kept beside the edited one, so that OnOK can tell whether the file
    // list needs a refresh.
    m_bShowMedia = m_bMediaAtOpen = ReadSetting(KovaSettings::kShowMedia);
    m_bShowHidden = m_bHiddenAtOpen = ReadSetting(KovaSettings::kShowHidden);
    m_bLargeBar = ReadSetting(KovaSettings::kLargeToolBar);
    m_bButtonText = ReadSetting(KovaSettings::kButtonText);
    m_bFlatButton = ReadSetting(KovaSettings::kFlatButtons);
    m_strSkin = ReadSetting(KovaSettings::kSkin);

    KovaSkinLists& lists = app->SkinLists();
    // The skins are loaded first, because both the vector and the index FindSkin returns into it
    // come from this load.
    lists.LoadSkins();
    FillNameList(static_cast<CListBox*>(GetDlgItem(kSkinList)), lists.Skins(), lists.FindSkin(lists.SkinName()));
    CPropertyPage::OnInitDialog();
    // Both calls depend on what is set up above: the button text follows m_bLargeBar, and the
    // preview follows the selection FillNameList made.
    EnableButtonText();
    ShowPreview();
    return TRUE;
}

void COptionPropertyPage1::EnableButtonText()
{
    // Button text can be chosen only while the large toolbar is on.
    if (CWnd* text = GetDlgItem(kButtonText))
        text->EnableWindow(m_bLargeBar != 0);
}

void COptionPropertyPage1::ShowPreview()
{
    const std::vector<SkinEntry>& skins = KovaGetApp()->SkinLists().Skins();
    int entry = SelectedEntry(static_cast<CListBox*>(GetDlgItem(kSkinList)), static_cast<int>(skins.size()));
    HBITMAP picture = nullptr;
    // Without a selection, or for an entry without a path, picture stays null and the preview is
    // hidden below. LoadImageA also returns null when the file cannot be read; otherwise it scales
    // the picture to 60 by 60.
    if (entry >= 0 && !skins[entry].path.IsEmpty())
        picture = static_cast<HBITMAP>(::LoadImageA(nullptr, skins[entry].path, IMAGE_BITMAP, kPreviewSize,
                                                    kPreviewSize, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    CWnd* preview = GetDlgItem(kSkinPreview);
    if (!preview)
        return;
    // A skin that does not load shows no frame at all rather than an empty one.
    preview->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    // The old bitmap goes only after the control has been given the new one, so the control never
    // holds a deleted handle. The page then keeps the new handle for the next change or its
    // destructor.
    if (m_hPreview)
        ::DeleteObject(m_hPreview);
    m_hPreview = picture;
    if (picture)
        preview->SetWindowPos(nullptr, 0, 0, kPreviewSize, kPreviewSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    preview->ShowWindow(picture ? SW_SHOW : SW_HIDE);
}

void COptionPropertyPage1::OnLargeBar()
{
    // All controls are read first, because the UpdateData(FALSE) at the end writes every member
    // back. Without this read, other edits not yet stored, such as a typed folder, would be lost.
    UpdateData(TRUE);
    if (!m_bLargeBar)
        m_bButtonText = 0;
    EnableButtonText();
    UpdateData(FALSE);
}

void COptionPropertyPage1::OnBrowse()
{
    // One buffer serves both ways: it carries the prompt in and the chosen folder out. Only the
    // edit control is changed here; m_strFixed takes the text at the next UpdateData(TRUE).
    char folder[MAX_PATH];
    lstrcpynA(folder, UITranslate("Please select a folder"), MAX_PATH);
    if (BrowseForFolder(m_hWnd, folder))
        SetDlgItemText(kFixedFolder, folder);
}

void COptionPropertyPage1::OnSkinChange()
{
    ShowPreview();
}

void COptionPropertyPage1::OnSkinDoubleClick()
{
    // This ends the sheet as a click on OK would, so the other pages that have been opened store
    // their values too. A page never shown has no window and writes nothing.
    if (m_pSheet)
        m_pSheet->PressButton(PSBTN_OK);
}

void COptionPropertyPage1::OnDestroy()
{
    // The control gives the picture back before the page deletes it.
    if (CWnd* preview = GetDlgItem(kSkinPreview))
        preview->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0);
    CPropertyPage::OnDestroy();
}

// No UpdateData is needed here: the framework has already read the controls into the members when
// the page lost activation or the sheet was applied. The skin list is not part of that exchange
// and is asked directly.
void COptionPropertyPage1::OnOK()
{
    CKovaApp* app = KovaGetApp();
    // Both are written, the one start-up reads and its opposite.
    WriteSetting(KovaSettings::kFromLastLocation, m_nStartFrom == 1 ? 0 : 1);
    WriteSetting(KovaSettings::kFromFixLocation, m_nStartFrom == 1 ? 1 : 0);
    // A folder that does not exist is not stored, and the earlier fixed location stays.
    if (FolderExists(m_strFixed))
        WriteSetting(KovaSettings::kFixedLocation, m_strFixed);
    WriteSetting(KovaSettings::kShowPath, m_bShowPath);
    // The setting is written and the refresh requested only on a change, so an OK without edits
    // does not make the explorer reload.
    if (m_bShowMedia != m_bMediaAtOpen) {
        WriteSetting(KovaSettings::kShowMedia, m_bShowMedia);
        app->SetNeedRefresh(1);
    }
    if (m_bShowHidden != m_bHiddenAtOpen) {
        WriteSetting(KovaSettings::kShowHidden, m_bShowHidden);
        app->SetNeedRefresh(1);
    }
    WriteSetting(KovaSettings::kLargeToolBar, m_bLargeBar);
    WriteSetting(KovaSettings::kButtonText, m_bButtonText);
    WriteSetting(KovaSettings::kFlatButtons, m_bFlatButton);

    const std::vector<SkinEntry>& skins = app->SkinLists().Skins();
    int entry = SelectedEntry(static_cast<CListBox*>(GetDlgItem(kSkinList)), static_cast<int>(skins.size()));
    if (entry >= 0) {
        // Skins are stored by title and compared without case against the name read at opening. An
        // entry with an empty title leaves the setting alone.
        const CString& name = skins[entry].title;
        if (!name.IsEmpty() && name.CompareNoCase(m_strSkin) != 0) {
            WriteSetting(KovaSettings::kSkin, name);
            app->SetNeedRefresh(1);
        }
    }
    // The pattern is derived from m_bShowMedia and written each time, so the two settings agree:
    // "*.*" with the media filter off, the type table's pattern with it on.
    CString pattern = "*.*";
    if (m_bShowMedia)
        KovaFileTypes().GetMediaPattern(pattern);
    WriteSetting(KovaSettings::kFileTypes, pattern);
    CPropertyPage::OnOK();
}

// ---- Player -----------------------------------------------------------------
BEGIN_MESSAGE_MAP(COptionPropertyPage2, CPropertyPage)
    ON_LBN_DBLCLK(kLayoutList, OnLayoutDoubleClick)
END_MESSAGE_MAP()

COptionPropertyPage2::COptionPropertyPage2(COptionPropertySheet* sheet) : CPropertyPage(IDD), m_pSheet(sheet)
{
    UseTitle(m_psp, m_strTitle, "Player");
}

LPCSTR COptionPropertyPage2::DefaultDevice(int directSound, int waveFile)
{
    // The wave file is tested first, so 1 and 1 give "WfileOutputDevice", 1 and 0 give
    // "DSoundOuputDevice", and 0 and 0 give "MCIOuputDevice".
    if (waveFile)
        return "WfileOutputDevice";
    return directSound ? "DSoundOuputDevice" : "MCIOuputDevice";
}

void COptionPropertyPage2::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kOnTop, m_bOnTop);
    DDX_Check(pDX, kOnTaskbar, m_bOnTaskbar);
    DDX_Check(pDX, kDirectSound, m_bDirectSound);
    DDX_Check(pDX, kWaveFile, m_bWaveFile);
    DDX_Check(pDX, kCddb, m_bCddb);
}

BOOL COptionPropertyPage2::OnInitDialog()
{
    static const UINT kTexts[] = {kPlayerGroup, kOnTop, kOnTaskbar, kWaveFile, kLayoutGroup, kDirectSound, kCddb, 0};
    CKovaApp* app = KovaGetApp();
    app->TranslateDialog(this, kTexts);
    SetWindowText(m_strTitle);
    // Kept as read, both to select the current layout in the list and for OnOK to detect a change.
    m_strLayout = ReadSetting(KovaSettings::kTheme);
    KovaSkinLists& lists = app->SkinLists();
    // The layouts must be loaded before the list is filled and FindLayout is asked for an index
    // into them.
    lists.LoadLayouts();
    FillNameList(static_cast<CListBox*>(GetDlgItem(kLayoutList)), lists.Layouts(), lists.FindLayout(m_strLayout));
    m_bOnTop = ReadSetting(KovaSettings::kOnTop);
    m_bOnTaskbar = ReadSetting(KovaSettings::kOnTaskbar);
    m_bDirectSound = ReadSetting(KovaSettings::kDirectSound);
    m_bWaveFile = ReadSetting(KovaSettings::kWaveFile);
    m_bCddb = ReadSetting(KovaSettings::kCddb);
    // The base class comes last because it copies the five check values read above into their
    // boxes.
    return CPropertyPage::OnInitDialog();
}

void COptionPropertyPage2::OnLayoutDoubleClick()
{
    if (m_pSheet)
        m_pSheet->PressButton(PSBTN_OK);
}

void COptionPropertyPage2::OnOK()
{
    CKovaApp* app = KovaGetApp();
    WriteSetting(KovaSettings::kOnTop, m_bOnTop);
    WriteSetting(KovaSettings::kOnTaskbar, m_bOnTaskbar);
    WriteSetting(KovaSettings::kDirectSound, m_bDirectSound);
    WriteSetting(KovaSettings::kWaveFile, m_bWaveFile);
    // The disc tools read it before every look-up: it applies at once.
    WriteSetting(KovaSettings::kCddb, m_bCddb);
    // This setting is computed from the two written above and has to be stored with them, or the
    // stored device would contradict the boxes.
    WriteSetting(KovaSettings::kDefaultDevice, DefaultDevice(m_bDirectSound, m_bWaveFile));
    const std::vector<LayoutEntry>& layouts = app->SkinLists().Layouts();
    int entry = SelectedEntry(static_cast<CListBox*>(GetDlgItem(kLayoutList)), static_cast<int>(layouts.size()));
    // Layouts are stored by file name, unlike skins, and this comparison heeds case.
    if (entry >= 0 && layouts[entry].fileName != m_strLayout) {
        WriteSetting(KovaSettings::kTheme, layouts[entry].fileName);
        app->SetNeedRefresh(1);
    }
    CPropertyPage::OnOK();
}

// ---- Misc -------------------------------------------------------------------
BEGIN_MESSAGE_MAP(COptionPropertyPage3, CPropertyPage)
    ON_BN_CLICKED(kSelectAll, OnSelectAll)
    ON_BN_CLICKED(kLanguage, OnLanguage)
END_MESSAGE_MAP()

COptionPropertyPage3::COptionPropertyPage3(COptionPropertySheet* sheet) : CPropertyPage(IDD), m_pSheet(sheet)
{
    UseTitle(m_psp, m_strTitle, "Misc");
}

void COptionPropertyPage3::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kClaimType, m_bClaimType);
}

BOOL COptionPropertyPage3::OnInitDialog()
{
    static const UINT kTexts[] = {kClaimType, kSelectAll, kTypesGroup, kOtherGroup, kLanguage, 0};
    CKovaApp* app = KovaGetApp();
    app->TranslateDialog(this, kTexts);
    SetWindowText(m_strTitle);
    m_bClaimType = ReadSetting(KovaSettings::kClaimType);
    app->CheckAllAssociations();
    // The list control must be attached before it is filled: until then m_types has no window, and
    // this page's DoDataExchange does not attach it.
    m_types.SubclassDlgItem(kTypeList, this);
    KovaFileTypes().FillFileTypeList(&m_types, TRUE);
    return CPropertyPage::OnInitDialog();
}

// Only the check marks change here. The table's claimed flags follow in OnOK, so Cancel leaves
// them as they were.
void COptionPropertyPage3::OnSelectAll()
{
    for (int i = 0; i < m_types.GetItemCount(); ++i)
        ListView_SetCheckState(m_types.GetSafeHwnd(), i, TRUE);
}

// Without a sheet the page itself is the wizard's parent and no button is pressed. Any result but
// IDOK leaves the sheet open.
void COptionPropertyPage3::OnLanguage()
{
    // A language chosen ends the whole sheet as its OK would: every page
    // stores what it shows.
    if (RunLanguageWizard(m_pSheet ? static_cast<CWnd*>(m_pSheet) : static_cast<CWnd*>(this)) == IDOK && m_pSheet)
        m_pSheet->PressButton(PSBTN_OK);
}

void COptionPropertyPage3::OnOK()
{
    CKovaApp* app = KovaGetApp();
    WriteSetting(KovaSettings::kClaimType, m_bClaimType);
    for (int i = 0; i < m_types.GetItemCount(); ++i) {
        // Each list row is matched to the table by the text of its first column, so the list need
        // not keep the table's order. Text that matches no type is skipped. Changing what that
        // column shows would break this match.
        int row = KovaFileTypes().FindTypeByFilter(m_types.GetItemText(i, 0));
        if (row >= 0)
            KovaFileTypes().Types()[row]->claimed = ListView_GetCheckState(m_types.GetSafeHwnd(), i) ? 1 : 0;
    }
    // This call is given no list, so the claimed flags have to be up to date before it.
    app->WriteAllAssociations();
    CPropertyPage::OnOK();
}
