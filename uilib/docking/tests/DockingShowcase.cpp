// The docking tab bar that scripts/screenshot.sh photographs: a frame with a
// file pane and a "Workspace" tab bar of three list views, docked at the
// bottom ("tabbar") or floating beside it ("tabfloat"). Not a test.
//
//   uilib_docking_showcase.exe [tabbar|tabfloat] [marker file]
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "app/UIApp.h"
#include "docking/CJViewTabBar.h"

namespace {

// Id of the frame's polling timer. OnTimer compares against it and passes other ids on to the base
// class.
const UINT_PTR kWatchTimer = 7;
const UINT kWorkspaceId = 32840;

// AddView is given only RUNTIME_CLASS(CShowListView), so the class needs the dynamic-creation
// macros to be instantiated from that.
class CShowListView : public CListView {
    DECLARE_DYNCREATE(CShowListView)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override
    {
        // The styles must be set before the base class call, because the window is created from
        // cs. Without LVS_REPORT the columns that FillList inserts would not show.
        cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS;
        return CListView::PreCreateWindow(cs);
    }
};
IMPLEMENT_DYNCREATE(CShowListView, CListView)

// Draws n glyphs of size cx by cy side by side into an image list.
void DrawImages(CImageList& images, int cx, int cy, int count, void (*draw)(HDC, const RECT&, int))
{
    // ILC_MASK gives the list a transparency mask, which the AddMasked call at the end fills from
    // the key colour.
    images.Create(cx, cy, ILC_COLOR24 | ILC_MASK, count, 1);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, because a new memory DC holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cx * count, cy);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // Green is the key colour: whatever a draw callback leaves green becomes transparent.
    HBRUSH mask = ::CreateSolidBrush(RGB(0, 255, 0));
    RECT all = {0, 0, cx * count, cy};
    ::FillRect(dc, &all, mask);
    ::DeleteObject(mask);
    for (int i = 0; i < count; ++i) {
        // Each glyph gets its own cell of the strip. With cx = 13, glyph 2 is drawn between x = 26
        // and x = 39.
        RECT r = {i * cx, 0, (i + 1) * cx, cy};
        draw(dc, r, i);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The bitmap has been deselected by now, which the image list needs to read it. The list
    // copies the pixels, cutting the strip into pieces of its own image width, so the bitmap can
    // be deleted afterwards.
    ImageList_AddMasked(images.m_hImageList, bitmap, RGB(0, 255, 0));
    ::DeleteObject(bitmap);
}

// 0: a cross (hide); 1: an arrow right (minimize a side bar); 2: an arrow down.
void DrawButtonGlyph(HDC dc, const RECT& r, int i)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    // The inset of 3 centres a glyph 7 pixels high in the 13-pixel cell.
    const int x = r.left + 3, y = r.top + 3;
    if (i == 0) {
        // Two passes one pixel apart thicken both strokes. LineTo leaves out its end point, so a
        // line to y + 7 stops at y + 6.
        for (int d = 0; d < 2; ++d) {
            ::MoveToEx(dc, x + d, y, nullptr);
            ::LineTo(dc, x + d + 7, y + 7);
            ::MoveToEx(dc, x + d + 6, y, nullptr);
            ::LineTo(dc, x + d - 1, y + 7);
        }
    } else {
        // Four lines of 7, 5, 3 and 1 pixels form a filled triangle: columns shrinking to the
        // right for the right arrow, rows shrinking downwards for the down arrow.
        for (int k = 0; k < 4; ++k) {
            if (i == 1) {
                ::MoveToEx(dc, x + 2 + k, y + k, nullptr);
                ::LineTo(dc, x + 2 + k, y + 7 - k);
            } else {
                ::MoveToEx(dc, x + k, y + 2 + k, nullptr);
                ::LineTo(dc, x + 7 - k, y + 2 + k);
            }
        }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// Three tab pictures: a note (playlist), a star (favorites), a disc (burning list).
void DrawTabGlyph(HDC dc, const RECT& r, int i)
{
    // Indexed by i, so this callback can serve at most three images.
    const COLORREF colours[] = {RGB(0, 90, 200), RGB(230, 170, 0), RGB(180, 40, 40)};
    HBRUSH brush = ::CreateSolidBrush(colours[i]);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(40, 40, 40));
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int x = r.left, y = r.top;
    if (i == 0) {
        ::Ellipse(dc, x + 2, y + 9, x + 8, y + 15);
        ::Rectangle(dc, x + 7, y + 2, x + 9, y + 12);
        ::Rectangle(dc, x + 7, y + 2, x + 13, y + 4);
    } else if (i == 1) {
        // Tips and notches alternate round the star, starting at the top tip. Polygon closes the
        // shape itself.
        POINT star[] = {{x + 8, y + 1}, {x + 10, y + 6}, {x + 15, y + 6}, {x + 11, y + 9}, {x + 13, y + 15},
                        {x + 8, y + 11}, {x + 3, y + 15}, {x + 5, y + 9}, {x + 1, y + 6}, {x + 6, y + 6}};
        ::Polygon(dc, star, 10);
    } else {
        ::Ellipse(dc, x + 1, y + 1, x + 15, y + 15);
        // The same green as the key colour in DrawImages, so the middle of the disc becomes
        // transparent. The first brush is selected again before this one is deleted, since a brush
        // must not be deleted while a DC holds it.
        HBRUSH hole = ::CreateSolidBrush(RGB(0, 255, 0));
        ::SelectObject(dc, hole);
        ::Ellipse(dc, x + 6, y + 6, x + 10, y + 10);
        ::SelectObject(dc, brush);
        ::DeleteObject(hole);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

const char* const kRows[][3] = {
    {"01 - Overture.mp3", "3:12", "Concert in the park"},
    {"02 - Allegro.mp3", "5:47", "Concert in the park"},
    {"03 - Andante.mp3", "7:05", "Concert in the park"},
    {"04 - Finale.mp3", "4:33", "Concert in the park"},
    {"Live at the harbour.wav", "12:40", "Harbour sessions"},
};

// Adds the three columns, then count rows of kRows starting at row from. The view's window must
// already exist.
void FillList(CWnd* view, int from, int count)
{
    HWND list = view->m_hWnd;
    const char* heads[] = {"Title", "Length", "Album"};
    const int widths[] = {190, 60, 180};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPSTR>(heads[c]);
        col.cx = widths[c];
        ::SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    }
    ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int r = 0; r < count; ++r) {
        // The modulo wraps past the last row: from = 3 with count = 4 would give rows 3, 4, 0 and
        // 1.
        const char* const* row = kRows[(from + r) % 5];
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<LPSTR>(row[0]);
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // Inserting an item sets only its first column; the others are set as subitems of the row
        // just inserted, reusing the same structure.
        for (int c = 1; c < 3; ++c) {
            item.iSubItem = c;
            item.pszText = const_cast<LPSTR>(row[c]);
            ::SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
        }
    }
}

// The image lists are members rather than locals, so the pointers given to workspace stay valid
// after OnCreate returns.
class CShowFrame : public CFrameWnd {
public:
    CCJViewTabBar workspace;
    CImageList buttonImages;
    CImageList tabImages;
    CListBox files;
    // Only "tabfloat" is tested for; any other text gives the docked layout.
    CString state;
    CShowcaseMarker marker{10};

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The empty rectangle is enough: the frame's layout gives the pane with this id the space
        // that the control bars leave.
        if (!files.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 0, 0), this,
                          AFX_IDW_PANE_FIRST))
            return -1;
        // SWP_FRAMECHANGED makes the window recalculate its frame, without which the new edge
        // would not take effect.
        files.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
        files.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        for (const char* name : {"Concerts", "Harbour sessions", "cover.jpg", "concert.m3u", "notes.txt"})
            files.AddString(name);

        DrawImages(buttonImages, 13, 13, 3, DrawButtonGlyph);
        workspace.SetButtonImages(&buttonImages);
        if (!workspace.Create(this, kWorkspaceId, "Workspace", CSize(220, 200),
                              WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM))
            return -1;
        const char* titles[] = {"Playlist", "Favorites", "Burning list"};
        for (int i = 0; i < 3; ++i) {
            if (!workspace.AddView(titles[i], RUNTIME_CLASS(CShowListView)))
                return -1;
            // List i starts at row i and runs to the last row, so the three tabs show 5, 4 and 3
            // rows and can be told apart.
            FillList(workspace.GetView(i), i, 5 - i);
            workspace.SetTabTooltip(i, titles[i]);
        }
        DrawImages(tabImages, 16, 16, 3, DrawTabGlyph);
        workspace.SetTabImageList(&tabImages);
        // The flags are added to the current style so that those passed to Create are kept.
        workspace.SetBarStyle(workspace.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        workspace.EnableDocking(CBRS_ALIGN_ANY);
        // This creates the frame's dock bars, so it has to come before DockControlBar, which looks
        // up the bottom one.
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&workspace, AFX_IDW_DOCKBAR_BOTTOM);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kWatchTimer) {
            CFrameWnd::OnTimer(id);
            return;
        }
        marker.Tick();
    }
};

BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
        ::InitCommonControlsEx(&icc);
        // Not deleted here: a frame window deletes itself once its window is destroyed.
        auto* frame = new CShowFrame;
        frame->state = __argc > 1 ? __argv[1] : "tabbar";
        frame->marker.SetPath(__argc > 2 ? __argv[2] : "uilib_docking_showcase.ready");
        if (!frame->Create(nullptr, "Kova", WS_OVERLAPPEDWINDOW, CRect(40, 30, 800, 550)))
            return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->RecalcLayout();
        if (frame->state == "tabfloat") {
            frame->workspace.m_cxFloat = 380;
            // The point is in screen coordinates and falls near the middle of the frame created
            // above.
            frame->FloatControlBar(&frame->workspace, CPoint(400, 290));
            frame->workspace.SetActiveView(1);
        } else {
            // Going by way of tab 2 makes tab 0 the result of a real switch, whichever tab was
            // active before.
            frame->workspace.SetActiveView(2);
            frame->workspace.SetActiveView(0);
        }
        // Paints the frame at once, before the timer starts ticking the marker.
        frame->UpdateWindow();
        frame->SetTimer(kWatchTimer, 100);
        return TRUE;
    }
};

}  // namespace

CShowcaseApp theApp;
