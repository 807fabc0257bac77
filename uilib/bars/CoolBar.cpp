/*
 * Runs a rebar control as a control bar of the frame and fills it with bands for a menu bar,
 * toolbars, an animation and, in the browser's variant, an address box. Create leads through
 * WM_CREATE to OnCreateBands, where the derived classes build their own set on top of
 * CreateCommonBands. Every band goes in through InsertBand. While m_bFinishLater is set, the
 * animation's clip and the address box are held back, and FinishBands supplies them later. When
 * the bands change the bar's height, the parent is sent a posted WM_SIZE to lay itself out again.
 */
#include "bars/CoolBar.h"

#include "app/UIApp.h"

IMPLEMENT_DYNAMIC(CCoolBar, CControlBar)
IMPLEMENT_DYNAMIC(CReallyCoolBar, CCoolBar)
IMPLEMENT_DYNAMIC(CWebBrowserCoolBar, CCoolBar)

BEGIN_MESSAGE_MAP(CCoolBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChangeNotify)
END_MESSAGE_MAP()

namespace {

// The toolbars get both sets of flags joined in one style. The animation and the address box are
// plain controls and take only this first set, as the CBRS_ flags mean something to control bars
// alone.
const DWORD kBandChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD kBandBarStyle = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

// Registers the rebar's window class, without which Create could fail. The function is looked up
// at run time, so a common controls library that lacks it does not keep the program from loading.
// The flag is set before the attempt, so a failed look-up is not repeated.
void InitCoolClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HMODULE comctl = ::GetModuleHandleA("ComCtl32");
    typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
    auto init = comctl ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(comctl, "InitCommonControlsEx")))
                       : nullptr;
    if (init) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_COOL_CLASSES};
        init(&icc);
    }
}

// The rectangle starts empty, so a toolbar without buttons, for which the message fails, gives 0
// by 0. The buttons must therefore be loaded before a band is measured with this.
CSize FirstButtonSize(CWnd& toolbar)
{
    CRect rc(0, 0, 0, 0);
    toolbar.SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    return rc.Size();
}

}  // namespace

BOOL CCoolBar::Create(CWnd* parent, DWORD style, DWORD barStyle, UINT id)
{
    // Set before the window is made, since WM_CREATE, and with it the making of all bands, runs
    // inside CreateEx.
    m_dwStyle = barStyle & CBRS_ALL;
    if (id == AFX_IDW_TOOLBAR)
        m_dwStyle |= CBRS_HIDE_INPLACE;
    InitCoolClasses();
    // The rebar's own styles (RBS_*) share the low word with the bar styles,
    // so the window style is taken as given, not masked with CBRS_ALL.
    DWORD windowStyle = (style & ~CCS_NORESIZE) | CCS_NODIVIDER | CCS_NOPARENTALIGN | WS_CHILD;
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id);
}

int CCoolBar::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base must set up the control bar before children are added. A result of -1 destroys the
    // window again, so a band that fails in OnCreateBands makes Create return FALSE.
    if (CControlBar::OnCreate(lpcs) == -1)
        return -1;
    return OnCreateBands() ? 0 : -1;
}

void CCoolBar::OnPaint()
{
    // The rebar draws itself. Default hands the message to the control's own window procedure
    // instead of the painting of CControlBar, and the erasing below goes the same way.
    Default();
}

BOOL CCoolBar::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

// The rebar works out its own size, so the current window rectangle is the answer. Stretching
// replaces the length by 32767, to be cut to the room there is: a bar of 600 by 52 stretched
// horizontally gives 32767 by 52.
CSize CCoolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect rc;
    GetWindowRect(&rc);
    CSize size = rc.Size();
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CCoolBar::CalcDynamicLayout(int, DWORD nMode)
{
    // The wanted length is ignored, as the bar has no alternative arrangement to offer; only the
    // two flags matter.
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CCoolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // The bands hold input controls (the address box) as well as commands:
    // a control no handler speaks for keeps its state. The toolbars update
    // their own buttons, each by its command.
    UpdateDialogControls(pTarget, FALSE);
}

void CCoolBar::SetColors(COLORREF text, COLORREF back)
{
    // Kept for the bands made later.
    m_bColorsSet = true;
    m_clrText = text;
    m_clrBack = back;
    // This loop reaches just the bands present now. InsertBand sets no colours, so a band added
    // afterwards needs another call, which FinishBands makes for the address band.
    int count = static_cast<int>(SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFOA rbbi = {};
        rbbi.cbSize = sizeof(rbbi);
        rbbi.fMask = RBBIM_COLORS;
        rbbi.clrFore = text;
        rbbi.clrBack = back;
        SendMessage(RB_SETBANDINFOA, i, reinterpret_cast<LPARAM>(&rbbi));
    }
}

// Puts a child window that already exists into a band. An index of -1 appends, and a cx of 0 or
// less leaves the width to the control. The text "fixed" is a marker and not a caption: it makes a
// band without a sizing grip. The result is FALSE when the control refuses the band.
BOOL CCoolBar::InsertBand(CWnd* child, int cxMin, int cyMin, int cx, const char* text, int index, BOOL lineBreak,
                          UINT id)
{
#ifndef _WIN64
    // The control tells the version of the record by cbSize, so header settings that add members
    // would change what is sent. On 64 bits the handles and pointers are wider, so the 80 bytes
    // hold for 32 bits only.
    static_assert(sizeof(REBARBANDINFOA) == 80, "the classic band record");
#endif
    REBARBANDINFOA rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID;
    rbbi.hwndChild = child->GetSafeHwnd();
    rbbi.cxMinChild = cxMin;
    rbbi.cyMinChild = cyMin;
    rbbi.wID = id;
    if (cx > 0) {
        rbbi.fMask |= RBBIM_SIZE;
        rbbi.cx = cx;
    }
    rbbi.fStyle = lineBreak ? RBBS_BREAK : 0;
    // The marker's styles replace the one set above, so lineBreak has no effect on a fixed band.
    if (text && lstrcmpA(text, "fixed") == 0) {
        rbbi.fStyle = RBBS_FIXEDSIZE | RBBS_FIXEDBMP;
    } else if (text) {
        rbbi.fMask |= RBBIM_TEXT;
        rbbi.lpText = const_cast<char*>(text);
    }
    return static_cast<BOOL>(SendMessage(RB_INSERTBANDA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rbbi)));
}

// The rebar sends this notification to its parent, which reflects it back here. The rectangle
// passed on is in screen coordinates.
void CCoolBar::OnHeightChangeNotify(NMHDR*, LRESULT* pResult)
{
    CRect rc;
    GetWindowRect(&rc);
    OnHeightChange(rc);
    *pResult = 0;
}

void CCoolBar::OnHeightChange(const CRect&)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect rc;
    parent->GetWindowRect(&rc);
    // Posted and not sent, so that the frame moves its bars only after the rebar has finished the
    // change it is reporting.
    parent->PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
}

BOOL CCoolBar::CreateMenuBarBand(CMenuBar& menuBar, UINT menuId)
{
    if (!menuBar.Create(this, kBandChildStyle | kBandBarStyle, AFX_IDW_TOOLBAR))
        return FALSE;
    menuBar.ModifyStyle(0, TBSTYLE_TRANSPARENT);
    // The bar's buttons come from the menu, so it is loaded before anything is measured. The full
    // width of the menu becomes the band's minimum, which keeps its items from being squeezed.
    menuBar.LoadMenu(menuId);
    CSize size = menuBar.CalcDynamicLayout(-1, LM_HORZ);
    return InsertBand(&menuBar, size.cx, FirstButtonSize(menuBar).cy, 2047, nullptr, -1, FALSE, 0);
}

// Makes the window only. The toolbar has no band until a caller measures its buttons and inserts
// one.
BOOL CCoolBar::CreateToolBar(CFlatToolBar& bar)
{
    if (!bar.Create(this, kBandChildStyle | kBandBarStyle, AFX_IDW_TOOLBAR))
        return FALSE;
    bar.ModifyStyle(0, TBSTYLE_TRANSPARENT);
    return TRUE;
}

// When the clip is held back, only a pointer to the caller's control is kept, so the control
// object must live until FinishBands. The band itself is made at once and keeps its place of 25 by
// 25.
BOOL CCoolBar::CreateAnimationBand(CAnimateCtrl& animation)
{
    if (!animation.Create(kBandChildStyle | ACS_TRANSPARENT, CRect(0, 0, 0, 0), this, kAnimationId))
        return FALSE;
    // Opening the clip loads the video library: not before the first answer.
    if (m_bFinishLater)
        m_pClipLater = &animation;
    else
        animation.SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()), kBusyAvi);
    return InsertBand(&animation, 25, 25, 32767, "fixed", -1, FALSE, 0);
}

// Bands can be dragged to another place, so an index is not stored but found anew by the child's
// handle. The result is -1 for a child without a window or without a band.
int CCoolBar::FindBandOf(const CWnd& child)
{
    if (!child.GetSafeHwnd())
        return -1;
    const int count = static_cast<int>(SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFOA band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_CHILD;
        if (SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band)) && band.hwndChild == child.GetSafeHwnd())
            return i;
    }
    return -1;
}

// A second call does nothing, since the pointer is cleared. The handle is checked because the
// control's window may be gone by the time of the call.
void CCoolBar::FinishBands()
{
    m_bFinishLater = false;
    if (m_pClipLater && m_pClipLater->GetSafeHwnd())
        m_pClipLater->SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()), kBusyAvi);
    m_pClipLater = nullptr;
}

BOOL CCoolBar::CreateCommonBands(CMenuBar& menuBar, CFlatToolBar& toolBar, CAnimateCtrl& animation, UINT resourceId)
{
    // The order of the calls is the order of the bands: menu first, then the animation. The
    // toolbar gets its window and buttons here but no band.
    if (!CreateMenuBarBand(menuBar, resourceId) || !CreateToolBar(toolBar))
        return FALSE;
    toolBar.LoadToolBar(resourceId);
    toolBar.ModifyStyle(0, TBSTYLE_TRANSPARENT);
    return CreateAnimationBand(animation);
}

// ---- CReallyCoolBar

BOOL CReallyCoolBar::OnCreateBands()
{
    if (!CreateCommonBands(m_wndMenuBar, m_wndToolBar, m_wndAnimate, m_nToolbarID))
        return FALSE;
    // The toolbar needs a band of its own to be seen at all.
    CSize button = FirstButtonSize(m_wndToolBar);
    // Appended after the menu and the animation, with a line break that starts a second row.
    InsertBand(&m_wndToolBar, button.cx, button.cy, 32767, nullptr, -1, TRUE, kSmallToolBarBand);
    return TRUE;
}

// ---- CWebBrowserCoolBar

BEGIN_MESSAGE_MAP(CWebBrowserCoolBar, CCoolBar)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace {

// The position in this list is also the number of the button's picture in the bitmap, and the id
// names both the command and its string. The length must agree with m_nLargeButtons and the button
// array in OnCreateBands.
const UINT kLargeCommands[12] = {32855, 32857, 42900, 32849, 32779, 32781, 32784, 42901, 32785, 42907, 42904, 57666};

}  // namespace

// Both toolbars are left without a band here; InsertSmallToolBarBand and InsertLargeToolBarBand
// give them one at the place the caller asks for.
BOOL CWebBrowserCoolBar::OnCreateBands()
{
    if (!CreateCommonBands(m_wndMenuBar, m_wndToolBar, m_wndAnimate, m_nToolbarID))
        return FALSE;
    if (!CreateToolBar(m_wndLargeToolBar))
        return FALSE;
    m_nLargeButtons = 12;
    // Lets a button with the drop-down style show a separate arrow. The buttons added below are
    // plain ones, so none shows an arrow yet.
    m_wndLargeToolBar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SetLargeImages();
    m_wndLargeToolBar.ModifyStyle(0, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    TBBUTTON buttons[12] = {};
    for (int i = 0; i < m_nLargeButtons; ++i) {
        buttons[i].iBitmap = i;
        buttons[i].idCommand = static_cast<int>(kLargeCommands[i]);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = TBSTYLE_BUTTON;
        // -1 stands for no text; SetupLargeToolBar sets the captions later.
        buttons[i].iString = -1;
    }
    m_wndLargeToolBar.SendMessage(TB_ADDBUTTONSA, m_nLargeButtons, reinterpret_cast<LPARAM>(buttons));
    // A box of the common controls takes tens of milliseconds to make under
    // Wine: one held back waits for FinishBands.
    if (!m_bFinishLater)
        InsertAddressBand(-1);
    return TRUE;
}

void CWebBrowserCoolBar::FinishBands()
{
    // Read before the base class clears the flag; afterwards it could no longer be told whether
    // the address band was held back.
    const bool held = m_bFinishLater;
    CCoolBar::FinishBands();
    if (!held || !GetSafeHwnd())
        return;
    InsertAddressBand(-1);
    // SetColors may have run while the address band was missing, so the kept colours are applied
    // to the bands once more.
    if (m_bColorsSet)
        SetColors(m_clrText, m_clrBack);
}

void CWebBrowserCoolBar::SetLargeImages()
{
    // The bitmap is a strip cut into pictures 22 pixels wide, so 12 buttons take 264 pixels.
    // Magenta marks the transparent parts.
    HIMAGELIST images = ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kLargeToolBarBitmap), 22, 0,
                                             RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    // The toolbar keeps the list; the one it had before goes.
    auto old = reinterpret_cast<HIMAGELIST>(
        m_wndLargeToolBar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
    if (old && old != images)
        ImageList_Destroy(old);
}

// Can be called again whenever the settings change: pictures, style, captions and button size are
// all set anew, and hiding the texts writes empty ones over the old.
void CWebBrowserCoolBar::SetupLargeToolBar(bool showText, bool flat)
{
    SetLargeImages();
    if (flat)
        m_wndLargeToolBar.ModifyStyle(0, TBSTYLE_FLAT);
    else
        m_wndLargeToolBar.ModifyStyle(TBSTYLE_FLAT, 0);
    for (int i = 0; i < m_nLargeButtons; ++i) {
        CString text;
        if (showText) {
            CString full;
            if (full.LoadString(kLargeCommands[i])) {
                // A command's string holds the status text, a line feed and a short name, and the
                // short name becomes the caption: "Go to the last folder\nBack" gives "Back".
                // UITranslate may return the very pointer it was given, here into a temporary, so
                // the result is copied into text within the same statement.
                int feed = full.Find('\n');
                text = UITranslate(feed >= 0 ? static_cast<LPCSTR>(full.Mid(feed + 1)) : "");
            }
        }
        TBBUTTONINFOA info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_TEXT;
        info.pszText = const_cast<char*>(static_cast<LPCSTR>(text));
        m_wndLargeToolBar.SendMessage(TB_SETBUTTONINFOA, kLargeCommands[i], reinterpret_cast<LPARAM>(&info));
    }
    // Width and height are packed into one value; 55 by 45 leaves room for a caption that 30 by 30
    // does not have.
    m_wndLargeToolBar.SendMessage(TB_SETBUTTONSIZE, 0, showText ? MAKELPARAM(55, 45) : MAKELPARAM(30, 30));
    m_wndLargeToolBar.Invalidate();
}

void CWebBrowserCoolBar::InsertSmallToolBarBand(int index)
{
    CSize button = FirstButtonSize(m_wndToolBar);
    InsertBand(&m_wndToolBar, button.cx, button.cy, 32767, nullptr, index, TRUE, kSmallToolBarBand);
}

void CWebBrowserCoolBar::InsertLargeToolBarBand(int index)
{
    // The size is read once, at insertion. A later SetupLargeToolBar changes the buttons but not
    // the band's minimum, so it should run before this.
    CSize button = FirstButtonSize(m_wndLargeToolBar);
    InsertBand(&m_wndLargeToolBar, button.cx, button.cy, 32767, nullptr, index, TRUE, kLargeToolBarBand);
}

void CWebBrowserCoolBar::InsertAddressBand(int index)
{
    // A second call adds no second band. If only the band was removed, the existing box is used
    // again and keeps its contents.
    if (FindBandOf(m_wndAddress) >= 0)
        return;
    // For a drop-down box the height given at creation includes the opened list, so the 200 is
    // room for the list and not the height of the band.
    if (!m_wndAddress.m_hWnd &&
        !m_wndAddress.Create(kBandChildStyle | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 1000, 200), this, kAddressBoxId))
        return;
    m_wndAddress.SetFont(GetFont());
    CSize size = m_wndMenuBar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    CRect box;
    m_wndAddress.GetWindowRect(&box);
    // The band must be as high as the box, or the box is cut.
    int height = box.Height() > size.cy ? box.Height() : size.cy;
    InsertBand(&m_wndAddress, size.cx, height, 32767, UITranslate("Path"), index, TRUE, kAddressBand);
}

// Changes the style without repainting; RedrawToolBars makes the change visible.
void CWebBrowserCoolBar::SetFlatToolBar(bool flat)
{
    if (flat)
        m_wndToolBar.ModifyStyle(0, TBSTYLE_FLAT);
    else
        m_wndToolBar.ModifyStyle(TBSTYLE_FLAT, 0);
}

void CWebBrowserCoolBar::RedrawToolBars()
{
    m_wndToolBar.Invalidate();
    m_wndLargeToolBar.Invalidate();
}

void CWebBrowserCoolBar::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(kCoolBarMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The texts must be translated before the menu opens, as the call that shows it returns only
    // after it has closed.
    if (CUIApp* app = UIGetApp())
        app->TranslateMenu(popup);
    // The owner receives the chosen command, so the main frame is preferred and the bar's parent
    // frame serves when there is no CUIApp or no main frame.
    CWnd* owner = nullptr;
    if (CUIApp* app = UIGetApp())
        owner = app->GetMainFrame(nullptr);
    if (!owner)
        owner = GetParentFrame();
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, owner);
}
