// The list pictures of scripts/screenshot.sh: the owner-drawn list in report
// view in its list view (icons, a cut row, cell colours, a bold row, the sort
// mark, an open sub-item edit) and the editable list box with its button bar. Not a test.
//
//   uilib_list_showcase.exe [marker file]
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "app/UIApp.h"
#include "listbox/ListBoxEx.h"
#include "views/UIListView.h"

namespace {

const UINT_PTR kWatchTimer = 7;
const UINT WM_SHOW_STATE = WM_APP + 1;

// The window is built in two steps: OnCreate makes the empty controls, then the posted
// WM_SHOW_STATE has OnShowState fill them. The watch timer ticks the marker from then on.
class CShowFrame : public CFrameWnd {
public:
    CUIListView* view = nullptr;
    CListBoxEx files;
    CListBoxExButtonBar bar;
    CShowcaseMarker marker{12};

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        view = new CUIListView;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(8, 8, 468, 470), this, 300, nullptr))
            return -1;
        // The bar comes after the list box because SetListBox below hands it the box it acts on. A
        // failure here or above returns -1, which makes the creation of the frame fail.
        if (!files.Create(CRect(480, 38, 740, 300), this, 200) || !bar.Create("Folders:", CRect(480, 8, 740, 36), this, 201))
            return -1;
        bar.SetListBox(&files);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Timers with another id belong to the framework and go on to the base class.
        if (id != kWatchTimer) {
            CFrameWnd::OnTimer(id);
            return;
        }
        marker.Tick();
    }
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        CUIODListCtrl* list = view->GetListCtrl();
        list->ModifyStyle(0, LVS_EDITLABELS);
        list->InitListCtrl("Title Size Length Date");
        CImageList *small = nullptr, *large = nullptr;
        list->GetImageLists(small, large);
        // A list view item has one image index for both the small and the large list, so the same
        // icon goes into both. The index is taken from the small list and fits the large one as
        // long as both held equally many images before.
        const int note = small->Add(::LoadIcon(nullptr, IDI_INFORMATION));
        large->Add(::LoadIcon(nullptr, IDI_INFORMATION));
        static const char* const rows[][4] = {
            {"Allegro.mp3", "4812345", "412", "2004-03-05 10:00"},  {"Andante.mp3", "3120400", "305", "2004-03-05 10:07"},
            {"Minuet.wav", "51234567", "290", "2003-11-21 18:30"},  {"Rondo.ogg", "998", "61", "2005-01-02 08:15"},
            {"Finale.mp3", "7345000", "733", "2004-03-06 21:45"},   {"Encore.mp3", "1200", "185", "2004-03-06 22:01"},
        };
        for (const auto& r : rows) {
            int item = list->AddItem(note);
            list->SetItemText(item, 0, r[0]);
            list->SetItemText(item, 1, r[1], CUIODListCtrl::e_NumericFormat);
            list->SetItemText(item, 2, r[2], CUIODListCtrl::e_DurationFormat);
            list->SetItemText(item, 3, r[3], CUIODListCtrl::e_DateTime);
        }
        // A made-up click on the header of column 1 (Size) sorts the rows without mouse input. It
        // comes before the colours, the bold row and the cut mark, which address rows by position.
        NMLISTVIEW click = {};
        click.iSubItem = 1;
        list->OnColumnClick(&click);
        list->SetItemBkColor(0, 1, RGB(255, 240, 200));
        list->SetItemTextColor(1, 0, RGB(200, 0, 0));
        list->SetItemBkColor(2, -1, RGB(220, 235, 255));
        list->SetItemBold(3, TRUE);
        list->SetItemState(2, LVIS_CUT, LVIS_CUT);
        list->SetCurSel(4);
        // Opened after the other list calls, since a move of the focus back to the list would end
        // the edit.
        list->EditSubItem(5, 2);
        for (const char* f : {"C:\\Music", "D:\\Recordings\\2004", "E:\\Radio"})
            files.AddString(f);
        // The three folders take rows 0 to 2, so this empty string is row 3. With kEndMarker as
        // its item data, CListBoxEx::DrawItem paints "--- Last Item" in place of the text.
        files.AddString("");
        files.SetItemData(3, CListBoxEx::kEndMarker);
        files.SetSel(1, TRUE);
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        auto* frame = new CShowFrame;
        // The last argument is the marker path; without arguments a file name relative to the
        // current directory is used.
        frame->marker.SetPath(__argc > 1 ? __argv[__argc - 1] : "uilib_list_showcase.ready");
        if (!frame->Create(nullptr, "Kova lists", WS_OVERLAPPEDWINDOW, CRect(40, 30, 800, 550)))
            return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        frame->SetTimer(kWatchTimer, 100);
        // Posted, not sent: the state is set up from the message loop, once InitInstance has
        // returned and the frame has been shown and painted.
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
} theApp;

}  // namespace
