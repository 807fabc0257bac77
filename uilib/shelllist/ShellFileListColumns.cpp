// The columns: their titles (translated, or the folder's own), and their
// widths fitted to the texts in view rather than to every row.
#include "shelllist/ShellFileListCtrl.h"

#include "app/UIApp.h"
#include "list/LocaleInfo.h"

namespace {

// One DC with the list's font for a run of measures: a DC of its own for
// each text is a round trip to the display server, a hundred of them at
// every fill of the columns in view.
class CTextMeasure {
public:
    explicit CTextMeasure(HWND hWnd)
        : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)),
          m_hOld(::SelectObject(m_hDC, reinterpret_cast<HGDIOBJ>(::SendMessageA(hWnd, WM_GETFONT, 0, 0))))
    {
    }
    ~CTextMeasure()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::ReleaseDC(m_hWnd, m_hDC);
    }
    CTextMeasure(const CTextMeasure&) = delete;
    CTextMeasure& operator=(const CTextMeasure&) = delete;

    int Width(const CString& text) const
    {
        SIZE size = {};
        ::GetTextExtentPoint32A(m_hDC, text, text.GetLength(), &size);
        return size.cx;
    }
    int Width(const std::wstring& text) const
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND m_hWnd;
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

}  // namespace

CString CShellFileListCtrl::GetHeadingString()
{
    CString heading;
    heading.Format("%s %s %s %s", UITranslate("Filename"), UITranslate("Filesize"), UITranslate("Filetype"),
                   UITranslate("Filedate"));
    return heading;
}

void CShellFileListCtrl::SetupColumns()
{
    CString heading = GetHeadingString();
    if (heading.IsEmpty())
        heading = m_strFallbackHeading;
    InitListCtrl(heading, nullptr);
}

void CShellFileListCtrl::UpdateColumnTitles()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    static const char* const kKeys[] = {"Filename", "Filesize", "Filetype", "Filedate"};
    for (int col = 0; col < 4; col++) {
        CString old;
        if (!GetHeaderText(&m_HeaderCtrl, col, old))
            continue;
        CString title = UITranslate(kKeys[col]);
        ReplaceText(m_strHeadings, old, title);
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
        m_HeaderCtrl.SetItem(col, &hdi);
    }
}

void CShellFileListCtrl::AutoSizeColumns()
{
    // Rows that ask for their texts would all be asked now: their columns
    // are fitted to what is in view instead (FitColumns). No rows: nothing
    // to fit to.
    if (GetItemCount() == 0 || RowsAskForTexts())
        return;
    const int columns = GetColumnCount();
    for (int col = 0; col < columns; col++)
        SetColumnWidth(col, LVSCW_AUTOSIZE);
}

int CShellFileListCtrl::NameColumnWidth(int nTextWidth)
{
    // Room for the icon and the margins the list keeps around a label; no
    // wider than the pane leaves beside the other columns, which stay whole
    // in view whatever one long name asks. The names keep at least their
    // icon and the column's title: only a pane too narrow even for that
    // pushes the others out. (A third of the pane kept for the names pushed
    // the date out of an 800-pixel frame's list.)
    CRect client;
    GetClientRect(&client);
    const int margins = ::GetSystemMetrics(SM_CXSMICON) + 4 * ::GetSystemMetrics(SM_CXEDGE) + 12;
    const int width = nTextWidth + margins;
    if (client.Width() <= 0)
        return width;
    int room = client.Width();
    for (int col = 1; col < GetColumnCount(); col++)
        room -= GetColumnWidth(col);
    CString title;
    GetHeaderText(&m_HeaderCtrl, 0, title);
    const int least = TextWidth(title) + margins;
    if (room < least)
        room = least;
    return width > room ? room : width;
}

int CShellFileListCtrl::TextWidth(const CString& text)
{
    return CTextMeasure(m_hWnd).Width(text);
}

int CShellFileListCtrl::WidestPath(const std::vector<ShellFoundFile>& files)
{
    const CTextMeasure measure(m_hWnd);
    int widest = 0;
    for (const ShellFoundFile& file : files) {
        const int width = measure.Width(file.path);
        if (width > widest)
            widest = width;
    }
    return widest;
}

void CShellFileListCtrl::NoteShownName(const CString& name)
{
    // Each name is measured once, when it is first shown: asking the shell
    // for all of a large folder's names at the fill took twenty times as
    // long as reading the folder. The column grows after the paint.
    const int width = TextWidth(name);
    if (width <= m_nWidestName)
        return;
    m_nWidestName = width;
    if (!m_bFitPosted && NameColumnWidth(width) > GetColumnWidth(0) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
        m_bFitPosted = PostMessage(WM_SHELLLIST_FITNAME) != FALSE;
}

LRESULT CShellFileListCtrl::OnFitName(WPARAM, LPARAM)
{
    m_bFitPosted = FALSE;
    const int width = NameColumnWidth(m_nWidestName);
    if (width > GetColumnWidth(0))
        SetColumnWidth(0, width);
    return 0;
}

void CShellFileListCtrl::FitNameColumn()
{
    if (!GetSafeHwnd() || GetColumnCount() == 0 || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return;
    CString title;
    GetHeaderText(&m_HeaderCtrl, 0, title);
    const CTextMeasure measure(m_hWnd);
    m_nWidestName = measure.Width(title);
    // The rows of the first page are shown at once: their names are asked
    // now. Further down, a name counts once it has been shown (above); a
    // row of no folder (a search's result) holds its text already.
    const int page = GetTopIndex() + GetCountPerPage() + 1;
    // A search's matches were measured as they came: thousands of them
    // measured again at its end held the window.
    const int count = m_bResults ? 0 : GetItemCount();
    if (m_bResults && m_nWidestResult > m_nWidestName)
        m_nWidestName = m_nWidestResult;
    for (int row = 0; row < count; row++) {
        CString name;
        if (ShellListItem* rec = GetShellItem(row)) {
            if (row > page)
                break;  // a folder's rows all have records
            ShellItemDisplayCache* cache = CacheOf(rec);
            if (!cache->Get(0, name)) {
                name = ShownName(rec);
                cache->Set(0, name);
            }
        } else {
            name = GetItemText(row, 0);
        }
        const int width = measure.Width(name);
        if (width > m_nWidestName)
            m_nWidestName = width;
    }
    SetColumnWidth(0, NameColumnWidth(m_nWidestName));
}

void CShellFileListCtrl::FitColumns()
{
    // The other columns first: the names take the room they leave.
    if (!GetSafeHwnd() || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT) {
        FitNameColumn();
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int columns = GetColumnCount() < 4 ? GetColumnCount() : 4;
    const int first = GetTopIndex();
    const int last = GetItemCount() < first + GetCountPerPage() + 1 ? GetItemCount() : first + GetCountPerPage() + 1;
    // Any date is as wide as this one in the user's format: the rows further
    // down, not asked for now (or a search's, not measured now), fit too.
    SYSTEMTIME widest = {2000, 12, 0, 28, 20, 58, 58, 0};
    FILETIME sample = {};
    ::SystemTimeToFileTime(&widest, &sample);
    const CTextMeasure measure(m_hWnd);
    for (int col = 1; col < columns; col++) {
        CString title;
        GetHeaderText(&m_HeaderCtrl, col, title);
        int width = measure.Width(title);
        for (int row = first; row < last; row++) {
            const int cell = measure.Width(GetItemText(row, col));
            if (cell > width)
                width = cell;
        }
        if (col == 3 && (m_bResults || IsFileSystemFolder())) {
            const int date = measure.Width(CUILocaleInfo::Get()->FormatFileTime(sample));
            if (date > width)
                width = date;
        }
        // The margins of a cell and the header's sort mark.
        width += 4 * ::GetSystemMetrics(SM_CXEDGE) + 20;
        if (client.Width() > 0 && width > client.Width())
            width = client.Width();
        if (width > GetColumnWidth(col))
            SetColumnWidth(col, width);
    }
    FitNameColumn();
}

void CShellFileListCtrl::ApplyColumnTitles()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    static const char* const kKeys[] = {"Filename", "Filesize", "Filetype", "Filedate"};
    // A folder of no file-system path with its own details (the computer:
    // type, total size, free space) names its own columns. The Desktop lists
    // files and folders as any folder does, and keeps the file titles.
    const bool own = m_details.IsValid() && m_pidlAbs && CPidlManager::CountItems(m_pidlAbs) > 0 &&
                     !IsFileSystemFolder();
    IShellFolder2* folder2 = nullptr;
    if (own && FAILED(m_details.Get()->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&folder2))))
        folder2 = nullptr;
    const int columns = GetColumnCount() < 4 ? GetColumnCount() : 4;
    for (int col = 0; col < columns; col++) {
        CString title = UITranslate(kKeys[col]);
        SHELLDETAILS sd = {};
        LPSTR text = nullptr;
        if (folder2 && SUCCEEDED(folder2->GetDetailsOf(nullptr, static_cast<UINT>(col), &sd)) &&
            SUCCEEDED(m_pidls.StrRetToStr(&sd.str, nullptr, &text)) && text) {
            if (*text)
                title = text;
            m_pMalloc->Free(text);
        }
        CString shown;
        GetHeaderText(&m_HeaderCtrl, col, shown);
        if (shown == title)
            continue;
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
        m_HeaderCtrl.SetItem(col, &hdi);
    }
    if (folder2)
        folder2->Release();
}
