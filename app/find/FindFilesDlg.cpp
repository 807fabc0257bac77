#include "find/FindFilesDlg.h"

#include "CodePages.h"
#include "KovaApp.h"
#include "hub/AppServices.h"
#include "MessageWait.h"
#include "PlayerEngine.h"
#include "audrel.h"
#include "frame/MainFrame.h"
#include "helpers/PathHelpers.h"
#include "list/LocaleInfo.h"
#include "res/Resource.h"
#include "shell/ShellItemGuard.h"
#include "shelllist/ShellFileListCtrl.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

BEGIN_MESSAGE_MAP(CFindFilesDlg, CDialog)
    ON_BN_CLICKED(IDOK, OnSearch)
    ON_BN_CLICKED(IDC_FIND_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

const char* const kSizeOperators[] = {"", ">=", "=", "<="};

// How long the search goes on between two looks at the message queue: the
// window answers a click or a key within this, whatever an entry costs.
const DWORD kMsBetweenLooks = 30;
// How many waiting messages one look handles at most: enough that a click
// queued behind others (the folder watchers' notices while files are made)
// is reached at once, few enough that a stream of messages cannot hold the
// search. A count, not a time: on a busy machine a look of some
// milliseconds ended before it reached the click.
const int kMessagesPerLook = 64;
// How many matches the walk finds before they go into the list: a row costs
// more to add than to find, so the rows of one look's walk, added at the look,
// held the window two or three times as long as the walk. Added as they come,
// they count within the time between two looks.
const size_t kMatchesPerPart = 32;

ULONGLONG AsNumber(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The first or the last moment of the picker's day, as a local file time:
// the pickers choose days, so "to" a day takes all of it.
BOOL DayBound(CDateTimeCtrl& picker, bool endOfDay, ULONGLONG* bound, CTime* kept)
{
    SYSTEMTIME day = {};
    if (picker.GetTime(&day) != GDT_VALID)
        return FALSE;
    *kept = CTime(day.wYear, day.wMonth, day.wDay, 12, 0, 0, -1);
    day.wHour = endOfDay ? 23 : 0;
    day.wMinute = endOfDay ? 59 : 0;
    day.wSecond = endOfDay ? 59 : 0;
    day.wMilliseconds = endOfDay ? 999 : 0;
    FILETIME local = {};
    if (!::SystemTimeToFileTime(&day, &local))
        return FALSE;
    *bound = AsNumber(local);
    return TRUE;
}

bool Contains(const char* text, const CString& part)
{
    return text && strstr(text, part) != nullptr;
}

// The extension by which the rows of a type share their look (".mp3" gives
// "MP3").
std::string TypeKey(const std::wstring& path)
{
    CString ext = GetPathExt(CString(path.c_str()));
    ext.MakeUpper();
    return static_cast<LPCSTR>(ext);
}

}  // namespace

CFindFilesDlg::CFindFilesDlg(CWnd* pParent) : CDialog(IDD_FIND_FILES, pParent) {}

void CFindFilesDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_FIND_SUBDIRS, m_bSubdirs);
    DDX_Check(pDX, IDC_FIND_MEDIA_ONLY, m_bMediaOnly);
    // A size is read only when an operator asks for one.
    if (pDX->m_bSaveAndValidate && m_sizeOp.GetSafeHwnd() && m_sizeOp.GetCurSel() > 0)
        DDX_Text(pDX, IDC_FIND_SIZE, m_nSizeKb);
}

BOOL CFindFilesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {
        IDC_FIND_FOLDER_LABEL, IDC_FIND_BROWSE,      IDC_FIND_SUBDIRS,      IDC_FIND_FILE_GROUP,
        IDC_FIND_NAME_LABEL,   IDC_FIND_MEDIA_ONLY,  IDC_FIND_FROM_LABEL,   IDC_FIND_TO_LABEL,
        IDC_FIND_MEDIA_GROUP,  IDC_FIND_SIZE_LABEL,  IDC_FIND_TITLE_LABEL,  IDC_FIND_ARTIST_LABEL,
        IDC_FIND_GENRE_LABEL,  IDC_FIND_YEAR_LABEL,  IDC_FIND_COMMENT_LABEL, IDC_FIND_PROGRESS_GROUP,
        IDOK,                  IDCANCEL,             0};
    CKovaApp* app = KovaGetApp();
    app->TranslateDialog(this, translated);
    m_progress.SubclassDlgItem(IDC_FIND_PROGRESS, this);
    m_progress.ShowWindow(SW_HIDE);
    SetWindowText(m_strTitle);

    m_folder.SubclassDlgItem(IDC_FIND_FOLDER, this);
    m_name.SubclassDlgItem(IDC_FIND_NAME, this);
    m_title.SubclassDlgItem(IDC_FIND_TITLE, this);
    m_artist.SubclassDlgItem(IDC_FIND_ARTIST, this);
    m_comment.SubclassDlgItem(IDC_FIND_COMMENT, this);
    m_size.SubclassDlgItem(IDC_FIND_SIZE, this);
    m_folder.LoadHistory("SearchDir", "HistoryPath");
    m_name.LoadHistory("SearchFile", "HistoryPath", FALSE);
    m_title.LoadHistory("SearchTitle", "History", FALSE);
    m_artist.LoadHistory("SearchArtist", "History", FALSE);
    m_comment.LoadHistory("SearchComment", "History", FALSE);
    m_size.LoadHistory("SearchKb", "History", FALSE);
    // After a search the explorer shows no folder: the last one searched stays.
    // Shown by its name: a folder beyond the ANSI code page is searched as itself.
    if (!m_folderWide.empty())
        m_folder.SetWideText(m_folderWide);

    m_sizeOp.SubclassDlgItem(IDC_FIND_SIZE_OP, this);
    for (const char* op : kSizeOperators)
        m_sizeOp.AddString(op);
    m_sizeOp.SetCurSel(0);
    m_year.SubclassDlgItem(IDC_FIND_YEAR, this);
    m_year.AddString("");
    KovaFileTypes().FillYearCombo(&m_year);
    m_year.SetCurSel(0);
    m_genre.SubclassDlgItem(IDC_FIND_GENRE, this);
    KovaFileTypes().FillGenreCombo(&m_genre);
    m_genre.SetCurSel(0);

    m_animation.SubclassDlgItem(IDC_FIND_ANIMATION, this);
    m_animation.Open(IDR_FIND_AVI);
    m_fromPicker.SubclassDlgItem(IDC_FIND_FROM_DATE, this);
    m_toPicker.SubclassDlgItem(IDC_FIND_TO_DATE, this);
    CTime now = CTime::GetCurrentTime();
    SYSTEMTIME shown = {};
    (m_from.GetTime() > 0 ? m_from : now).GetAsSystemTime(shown);
    m_fromPicker.SetTime(m_bNoneFrom ? nullptr : &shown);
    (m_to.GetTime() > 0 ? m_to : now).GetAsSystemTime(shown);
    m_toPicker.SetTime(m_bNoneTo ? nullptr : &shown);
    UpdateData(FALSE);
    return TRUE;
}

void CFindFilesDlg::OnBrowse()
{
    char folder[MAX_PATH] = "";
    // The browser shows the text as its caption: the buffer starts with it.
    lstrcpynA(folder, UITranslate("Please select a folder"), sizeof folder);
    if (BrowseForFolder(GetSafeHwnd(), folder) && folder[0])
        m_folder.AddString(folder);
}

CShellFileListCtrl* CFindFilesDlg::ResultList()
{
    CMainFrame* frame = KovaGetMainFrame();
    return frame ? static_cast<CShellFileListCtrl*>(frame->GetFileList()) : nullptr;
}

void CFindFilesDlg::ShowAddress(LPCSTR text)
{
    CMainFrame* frame = KovaGetMainFrame();
    CWebBrowserCoolBar* bar = frame ? frame->GetBrowserCoolBar() : nullptr;
    if (bar && bar->m_wndAddress.GetSafeHwnd())
        bar->m_wndAddress.SetEditText(text);
}

void CFindFilesDlg::OnSearch()
{
    if (m_bSearching) {
        // Before the earlier rows have gone the search has not begun: it
        // does not begin, and ends once they have.
        if (m_bEmptying)
            m_bStopRequest = 1;
        else
            EndSearch();
        return;
    }
    if (!UpdateData(TRUE))
        return;
    m_folderWide = m_folder.GetWideText();
    m_name.GetWindowText(m_strName);
    m_title.GetWindowText(m_strTitleText);
    m_artist.GetWindowText(m_strArtist);
    m_comment.GetWindowText(m_strComment);
    m_nSizeOp = m_sizeOp.GetCurSel() < 0 ? 0 : m_sizeOp.GetCurSel();
    m_strGenre.Empty();
    if (m_genre.GetCurSel() > 0)
        m_genre.GetLBText(m_genre.GetCurSel(), m_strGenre);
    m_nYear = 0;
    if (m_year.GetCurSel() > 0) {
        CString year;
        m_year.GetLBText(m_year.GetCurSel(), year);
        m_nYear = atoi(year);
    }
    m_bHasFrom = DayBound(m_fromPicker, false, &m_fromTime, &m_from);
    m_bHasTo = DayBound(m_toPicker, true, &m_toTime, &m_to);
    for (CRecentEntryCombo* combo : {&m_folder, &m_name, &m_title, &m_artist, &m_comment, &m_size})
        combo->SaveHistory(TRUE);

    SetDlgItemText(IDOK, UITranslate("&Stop"));
    CString patterns = m_strName.IsEmpty() ? CString("*.*") : m_strName + "*";
    m_bSearching = 1;
    m_bFirstMatch = 1;
    m_matches.clear();
    // Types registered meanwhile show their new names.
    m_looks.clear();
    m_ullMatchedBytes = 0;
    m_nCount = 0;
    m_bStopRequest = 0;
    m_progress.ShowWindow(SW_SHOW);
    // The bar steps for every entry and is drawn at each look at the
    // queue: drawn at each step, it took a millisecond an entry.
    m_progress.SetRedraw(FALSE);
    m_animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));

    // No row of this search comes in before the last of the earlier ones
    // has gone: none of those is shown among or counted with the matches.
    m_bEmptying = 1;
    EmptyEarlierRows();
    m_bEmptying = 0;
    if (!GetSafeHwnd())
        return;
    // After a quit meanwhile the rest goes at once.
    if (CShellFileListCtrl* list = ResultList())
        list->ShowResults();
    if (CMainFrame* frame = KovaGetMainFrame()) {
        frame->SetCurrentFolder(std::wstring());
        // The tree selects no folder while the results show: a click on the
        // folder it showed, or that folder typed in the address box, is a
        // choice of it again, which the list follows.
        if (CWnd* tree = frame->GetFolderTree())
            TreeView_SelectItem(tree->GetSafeHwnd(), nullptr);
    }
    ShowAddress(UITranslate("Search result"));
    // The folder shown before is not what the status bar speaks of now.
    ShowMatchesStatus();

    // No folder names none: searching from "\" would walk the whole drive.
    if (!m_folderWide.empty())
        SearchFolder(m_folderWide, patterns);
    m_bNoneFrom = m_bHasFrom ? 0 : 1;
    m_bNoneTo = m_bHasTo ? 0 : 1;
    EndSearch();
}

void CFindFilesDlg::EndSearch()
{
    if (!GetSafeHwnd())
        return;
    // "&Stop" ends the search inside a look: the search's own end that
    // follows has nothing left to do.
    if (!m_bSearching && m_bStopRequest)
        return;
    ListMatches();
    SetDlgItemText(IDOK, UITranslate("&Search"));
    m_bStopRequest = 1;
    m_bSearching = 0;
    m_animation.Stop();
    m_progress.SetRedraw(TRUE);
    m_progress.ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_FIND_CURRENT, "");
    CString result;
    result.Format("%s(%d)", UITranslate("Search result"), m_nCount);
    ShowAddress(result);
    ShowMatchesStatus();
    // The matches' rows hold whole paths and times: the columns made for
    // names and short dates cut them to "C:\users\..." and "12/13/2026 22:4".
    // The paths' column fits them within the pane, so that a deep folder's
    // path leaves the size, type and time in view. They came in where the
    // list's order puts them: nothing is left to sort.
    if (CShellFileListCtrl* list = ResultList()) {
        if (m_nCount > 0)
            list->FitColumns();
    }
}

bool CFindFilesDlg::StopsBefore(const MSG& msg)
{
    if (m_bStopRequest || !GetSafeHwnd())
        return true;
    if (msg.message == WM_LBUTTONUP && msg.hwnd && msg.hwnd != ::GetDlgItem(m_hWnd, IDOK)) {
        POINT at = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        ::ClientToScreen(msg.hwnd, &at);
        CRect window;
        GetWindowRect(&window);
        if (window.PtInRect(at)) {
            // The click stays queued for its control: a click on "&Exit"
            // still closes the dialog once the search has unwound.
            m_bStopRequest = 1;
            return true;
        }
    }
    return false;
}

BOOL CFindFilesDlg::ServeWaitingMessages()
{
    // Never a wait: between two folders the search serves what is there and
    // goes on; waiting for a message would hold it until the next mouse move
    // when nothing else (the animation's timer) sends any.
    ListMatches();
    m_progress.SetRedraw(TRUE);
    m_progress.Invalidate();
    int served = 0;
    KovaWait look;
    look.until = [] { return true; };
    look.stopAt = [this, &served](const MSG& msg) { return served++ == kMessagesPerLook || StopsBefore(msg); };
    KovaWaitEnd end = KovaWaitMessages(look);
    // The look is timed from its end: the messages it served (a paint of the
    // list) are no time of the search's.
    m_lastLook = ::GetTickCount();
    if (!GetSafeHwnd())
        return FALSE;
    if (m_bSearching) {
        m_progress.UpdateWindow();
        m_progress.SetRedraw(FALSE);
    }
    return end != KovaWaitEnd::Quit && !m_bStopRequest;
}

BOOL CFindFilesDlg::EmptyEarlierRows()
{
    // A stop asked for meanwhile is kept for the search, which then does not
    // begin: this look goes on serving, so that the window answers until the
    // last row has gone.
    for (;;) {
        CShellFileListCtrl* list = ResultList();
        if (!list || !list->GetSafeHwnd() || list->EmptyRowsFor(kMsBetweenLooks))
            return TRUE;
        int served = 0;
        KovaWait look;
        look.until = [] { return true; };
        look.stopAt = [&served](const MSG&) { return served++ == kMessagesPerLook; };
        if (KovaWaitMessages(look) == KovaWaitEnd::Quit || !GetSafeHwnd())
            return FALSE;
    }
}

BOOL CFindFilesDlg::SearchFolder(const std::wstring& folder, LPCSTR patterns)
{
    if (m_bStopRequest)
        return FALSE;
    if (!ServeWaitingMessages() || m_bStopRequest || !GetSafeHwnd())
        return FALSE;
    m_progress.SetRange32(0, 100);
    m_progress.SetPos(0);

    std::wstring base = folder;
    if (!base.empty() && base[base.size() - 1] == L'\\')
        base.resize(base.size() - 1);
    WIN32_FIND_DATAW found;
    if (m_bSubdirs) {
        HANDLE find = ::FindFirstFileW((base + L"\\*.*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            BOOL more = TRUE;
            for (; more; more = ::FindNextFileW(find, &found)) {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || wcscmp(found.cFileName, L".") == 0 ||
                    wcscmp(found.cFileName, L"..") == 0)
                    continue;
                // A link or junction may lead back up the tree: the search
                // would never end.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    continue;
                const std::wstring sub = base + L"\\" + found.cFileName;
                m_progress.StepIt();
                ::SetDlgItemTextW(m_hWnd, IDC_FIND_CURRENT, sub.c_str());
                if (!SearchFolder(sub, patterns)) {
                    ::FindClose(find);
                    return FALSE;
                }
            }
            ::FindClose(find);
        }
    }

    // The name patterns, split at ";" and ",".
    for (const char* p = patterns; *p;) {
        size_t length = strcspn(p, ";,");
        CString pattern(p, static_cast<int>(length));
        p += length;
        if (*p)
            ++p;
        if (pattern.IsEmpty())
            continue;
        HANDLE find = ::FindFirstFileW((base + L"\\" + WideFromAnsi(pattern)).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            // A folder of many thousand files takes long: "&Stop", "&Exit"
            // and a click must reach the search inside it too, not only
            // between folders.
            if (::GetTickCount() - m_lastLook >= kMsBetweenLooks &&
                (!ServeWaitingMessages() || m_bStopRequest || !GetSafeHwnd())) {
                ::FindClose(find);
                return FALSE;
            }
            m_progress.StepIt();
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            FILETIME local = {};
            ::FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
            const ULONGLONG written = AsNumber(local);
            if ((m_bHasFrom && written < m_fromTime) || (m_bHasTo && written > m_toTime))
                continue;
            const ULONGLONG kb = ((static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow) / 1024;
            if ((m_nSizeOp == 1 && kb < m_nSizeKb) || (m_nSizeOp == 2 && kb != m_nSizeKb) ||
                (m_nSizeOp == 3 && kb > m_nSizeKb))
                continue;
            if (!MatchFile(base + L"\\" + found.cFileName, found)) {
                ::FindClose(find);
                return FALSE;
            }
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    return TRUE;
}

BOOL CFindFilesDlg::MatchFile(const std::wstring& path, const WIN32_FIND_DATAW& found)
{
    // The kinds go by the extension, which the ANSI form keeps whatever
    // else of the name it loses.
    const CString named(path.c_str());
    if (m_bMediaOnly && !KovaFileTypes().IsPlayableFile(named) && !KovaFileTypes().IsPlayListFile(named))
        return TRUE;
    const bool tagCriteria = !m_strTitleText.IsEmpty() || !m_strArtist.IsEmpty() || !m_strGenre.IsEmpty() || m_nYear;
    if (!m_strComment.IsEmpty() || tagCriteria) {
        if (tagCriteria && !IsMp3Name(named))
            return TRUE;
        // The engine opens files by ANSI paths: a name that has none has no
        // tag to read here, and a path with "?" in it would be another file's.
        CString ansi;
        if (!AnsiFormOf(path.c_str(), ansi))
            return TRUE;
        std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
        PlayerEngine* engine = KovaPlayers().Engine();
        if (!engine || engine->GetMediaFileInfo(ansi, info.get()) != 0)
            return TRUE;
        const ID3Info* tag = info->id3v1;
        // The record's own comment describes the format for some types; the
        // tag's is what the user wrote: either may hold the text.
        if (!m_strComment.IsEmpty() && !Contains(info->comment, m_strComment) &&
            !(tag && Contains(tag->comment, m_strComment)))
            return TRUE;
        if (tagCriteria) {
            if (!tag)
                return TRUE;
            if (!m_strTitleText.IsEmpty() && !Contains(tag->title, m_strTitleText))
                return TRUE;
            if (!m_strArtist.IsEmpty() && !Contains(tag->artist, m_strArtist))
                return TRUE;
            if (!m_strGenre.IsEmpty() && (!tag->genre || m_strGenre != tag->genre))
                return TRUE;
            if (m_nYear && (tag->year == 0 || tag->year != m_nYear))
                return TRUE;
        }
    }

    // A type not met before costs the shell's answers for its name and its
    // icon, tens of milliseconds under Wine: the waiting messages are served
    // first, so the walk before them and those answers are no single hold.
    if (m_looks.find(TypeKey(path)) == m_looks.end() && !ServeWaitingMessages())
        return FALSE;
    const RowLook look = LookOf(path);
    ShellFoundFile match;
    match.path = path;
    match.nIcon = look.icon;
    match.type = look.type;
    // The size and the time as the folder's rows show them.
    match.ullBytes = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    match.ftWritten = found.ftLastWriteTime;
    m_matches.push_back(match);
    if (m_matches.size() >= kMatchesPerPart)
        ListMatches();
    return TRUE;
}

void CFindFilesDlg::ListMatches()
{
    if (m_matches.empty())
        return;
    CShellFileListCtrl* list = ResultList();
    if (list) {
        if (m_bFirstMatch) {
            list->DeleteAllItems();
            m_bFirstMatch = 0;
        }
        const int before = list->GetItemCount();
        list->AddResults(m_matches);
        const int added = list->GetItemCount() - before;
        for (size_t i = 0; i < m_matches.size() && static_cast<int>(i) < added; ++i)
            m_ullMatchedBytes += m_matches[i].ullBytes;
        m_nCount += added;
    }
    m_matches.clear();
}

void CFindFilesDlg::ShowMatchesStatus()
{
    UIPathInfo info = {};
    info.nFiles = static_cast<DWORD>(m_nCount);
    info.nSize = m_ullMatchedBytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(m_ullMatchedBytes);
    KovaGetApp()->ShowListedStatus(info);
}

CFindFilesDlg::RowLook CFindFilesDlg::LookOf(const std::wstring& path)
{
    const std::string key = TypeKey(path);
    auto known = m_looks.find(key);
    if (known == m_looks.end()) {
        const CString ext(key.c_str());
        RowLook look = {0, CString(), ext.IsEmpty() || CShellFileListCtrl::TypeSharesItsIcon("." + key)};
        // The registered name of the type, else the shell's, as the list's
        // own rows show it.
        if (KovaGetApp()->GetRegisteredTypeName(ext, look.type) != 0 || look.type.IsEmpty()) {
            SHFILEINFOW named = {};
            ::SHGetFileInfoW(path.c_str(), 0, &named, sizeof named, SHGFI_TYPENAME);
            look.type = CString(named.szTypeName);
        }
        look.icon = -1;
        known = m_looks.emplace(key, look).first;
    }
    RowLook look = known->second;
    if (look.icon < 0 || !look.sharedIcon) {
        // The system's icon of the file: the list shows the system's image list.
        SHFILEINFOW shell = {};
        ::SHGetFileInfoW(path.c_str(), 0, &shell, sizeof shell, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        look.icon = shell.iIcon;
        if (look.sharedIcon)
            known->second.icon = look.icon;
    }
    return look;
}

void CFindFilesDlg::OnCancel()
{
    // A running search unwinds before the dialog goes: it sees the request
    // at its next look at the queue.
    m_bStopRequest = 1;
    if (m_fromPicker.GetSafeHwnd()) {
        ULONGLONG unused = 0;
        m_bNoneFrom = DayBound(m_fromPicker, false, &unused, &m_from) ? 0 : 1;
        m_bNoneTo = DayBound(m_toPicker, true, &unused, &m_to) ? 0 : 1;
        m_bSubdirs = IsDlgButtonChecked(IDC_FIND_SUBDIRS) ? 1 : 0;
        m_bMediaOnly = IsDlgButtonChecked(IDC_FIND_MEDIA_ONLY) ? 1 : 0;
    }
    CDialog::OnCancel();
}
