/*
 * Sizes, wraps and repaints toolbars that are docked, floating or placed in a rebar band. Layout
 * runs on a copy of the control's buttons: CalcLayout fetches them, SizeToolBar tries out wrap
 * flags through WrapToolBar, and CalcSize turns those flags into an extent. The control gets the
 * new flags back when the mode has LM_COMMIT; without it a layout is a pure measurement. The
 * derived flat bar learns in OnNcCreate whether its parent is a rebar, and from then on its
 * WindowProc sends sizing and painting messages straight to the control.
 */
#include "bars/FlatToolBar.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

// Packs the version as major * 100 + minor, so 4 and 71 give 471. A missing DLL, a missing export
// or a failed call leaves 0, which the comparisons with 470 treat as an old control.
int ReadComCtlVersion()
{
    HMODULE dll = ::LoadLibraryA("comctl32.dll");
    if (!dll)
        return 0;
    int version = 0;
    typedef HRESULT(CALLBACK * GetVersionFn)(DLLVERSIONINFO*);
    auto get = reinterpret_cast<GetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(dll, "DllGetVersion")));
    if (get) {
        DLLVERSIONINFO info = {};
        // Five DWORDs of four bytes; the DLL reads this size to learn which structure it was
        // handed.
        info.cbSize = 20;
        if (SUCCEEDED(get(&info)))
            version = static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
    }
    ::FreeLibrary(dll);
    return version;
}

// Set during dynamic initialization, so a static constructor in another source file may still read
// 0 here.
int ComCtlVersion = ReadComCtlVersion();

IMPLEMENT_DYNAMIC(CFixMFCToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CFixMFCToolBar, CToolBar)
    ON_MESSAGE(TB_SETBITMAPSIZE, OnSetBitmapSize)
    ON_MESSAGE(TB_SETBUTTONSIZE, OnSetButtonSize)
    ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChangeMsg)
    ON_MESSAGE(WM_SETFONT, OnSetFontMsg)
END_MESSAGE_MAP()

// Flat toolbars of 4.71 and later measure their buttons differently while
// the flat style is off: the messages that make them measure see it on.
LRESULT CFixMFCToolBar::WithFlatStyle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Older controls, and those whose version could not be read, get the message without the
    // detour.
    if (ComCtlVersion <= 470)
        return DefWindowProc(message, wParam, lParam);
    // The style word is kept whole, so a bar that was flat already is still flat after the
    // restore.
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    LRESULT result = DefWindowProc(message, wParam, lParam);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
    return result;
}

// Keeps the base class's copy of the image size in step with the control. It changes only when the
// control accepted the message; the low word is the width, so 16 in the low and 15 in the high
// word give 16 by 15.
LRESULT CFixMFCToolBar::OnSetBitmapSize(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = WithFlatStyle(TB_SETBITMAPSIZE, wParam, lParam);
    if (result)
        m_sizeImage = CSize(LOWORD(lParam), HIWORD(lParam));
    return result;
}

LRESULT CFixMFCToolBar::OnSetButtonSize(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = WithFlatStyle(TB_SETBUTTONSIZE, wParam, lParam);
    if (result)
        m_sizeButton = CSize(LOWORD(lParam), HIWORD(lParam));
    return result;
}

LRESULT CFixMFCToolBar::OnSettingChangeMsg(WPARAM wParam, LPARAM lParam)
{
    return WithFlatStyle(WM_SETTINGCHANGE, wParam, lParam);
}

LRESULT CFixMFCToolBar::OnSetFontMsg(WPARAM wParam, LPARAM lParam)
{
    return WithFlatStyle(WM_SETFONT, wParam, lParam);
}

// The rectangle comes from the control as it is laid out now, while the wrap flag comes from the
// caller's copy, so a trial wrapping can be measured before it is committed.
CSize CFixMFCToolBar::GetButtonSize(TBBUTTON* buttons, int index)
{
    CRect rc;
    SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
    int w = rc.Width(), h = rc.Height();
    const TBBUTTON& b = buttons[index];
    if (b.fsState & TBSTATE_WRAP) {
        if (b.fsStyle & TBSTYLE_SEP) {
            // A wrapped separator is a gap between rows, of a height that
            // depends on the version of the control.
            if (ComCtlVersion <= 470)
                return CSize(0, h - 3);
            if (ComCtlVersion == 471)
                return CSize(0, h);
            // The separator's width becomes the height of the gap. One of 8 by 22 counts as 19
            // high up to 4.70, as 22 in 4.71 and as 8 otherwise; its own width is 0, so it does
            // not widen the row.
            return CSize(0, w);
        }
        if ((b.fsStyle & TBSTYLE_DROPDOWN) && !m_bKeepWrappedDropDownWidth)
            return CSize(0, h);
    }
    return CSize(w, h);
}

// Walks the buttons with a pen position and keeps the furthest right and bottom edges. Button
// 23x22, wrapped separator (0, 8), button 23x22: the pen drops by the row's 22 and the gap's 8 to
// 30, and the second button ends at 52, so the result is 23x52.
CSize CFixMFCToolBar::CalcSize(TBBUTTON* buttons, int count)
{
    CPoint cur(0, 0);
    CSize size(0, 0);
    int rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        if (buttons[i].fsState & TBSTATE_HIDDEN)
            continue;
        CSize b = GetButtonSize(buttons, i);
        rowHeight = std::max<int>(rowHeight, b.cy);
        size.cx = std::max<int>(size.cx, cur.x + b.cx);
        size.cy = std::max<int>(size.cy, cur.y + b.cy);
        cur.x += b.cx;
        if (buttons[i].fsState & TBSTATE_WRAP) {
            cur.y += rowHeight;
            cur.x = 0;
            rowHeight = 0;
            if (buttons[i].fsStyle & TBSTYLE_SEP)
                cur.y += b.cy;
        }
    }
    return size;
}

// Greedy wrapping: the flag goes on the last button of a row. Three buttons of 23 in a width of 50
// overflow at the third (69), so the second gets the flag and the result is 2. A button wider than
// the width still gets a row of its own.
int CFixMFCToolBar::WrapToolBar(TBBUTTON* buttons, int count, int width)
{
    int x = 0, rows = 0;
    for (int i = 0; i < count; ++i) {
        // Old flags must go first, because GetButtonSize measures by them and the backward
        // searches below stop at them.
        buttons[i].fsState &= ~TBSTATE_WRAP;
        if (buttons[i].fsState & TBSTATE_HIDDEN)
            continue;
        x += GetButtonSize(buttons, i).cx;
        if (x <= width)
            continue;
        // Break at a plain separator if there is one in this row, else
        // before this button at anything but a hidden button or a control.
        int found = -1;
        // The search starts at the overflowing item itself and ends at the previous break, so a
        // new break lies within the current row and the outer loop makes progress.
        for (int j = i; j >= 0 && !(buttons[j].fsState & TBSTATE_WRAP); --j) {
            const TBBUTTON& b = buttons[j];
            if (!(b.fsState & TBSTATE_HIDDEN) && (b.fsStyle & TBSTYLE_SEP) && b.idCommand == 0) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            for (int j = i - 1; j >= 0 && !(buttons[j].fsState & TBSTATE_WRAP); --j) {
                const TBBUTTON& b = buttons[j];
                if (b.fsState & TBSTATE_HIDDEN)
                    continue;
                // A separator with a command id holds the place of a child control, so the row
                // does not end there.
                if ((b.fsStyle & TBSTYLE_SEP) && b.idCommand != 0)
                    continue;
                found = j;
                break;
            }
        }
        if (found >= 0) {
            buttons[found].fsState |= TBSTATE_WRAP;
            // Goes on right after the break; the buttons between it and the overflowing one are
            // measured again as part of the new row.
            i = found;
            x = 0;
            ++rows;
        }
    }
    return rows + 1;
}

// Vertical: searches for a width whose wrapping comes to the wanted height. Horizontal: finds how
// many rows the length needs, then the smallest width that still gives no more rows, which evens
// the rows out.
void CFixMFCToolBar::SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical)
{
    if (vertical) {
        WrapToolBar(buttons, count, 0);
        CSize narrow = CalcSize(buttons, count);
        WrapToolBar(buttons, count, 32767);
        CSize wide = CalcSize(buttons, count);
        CSize last = wide;
        // The bounds are measured sizes, not the trial width. Four buttons of 23x22 start at 23x88
        // and 92x22; for a length of 44 the middle, 57, holds two in a row and measures 46x44,
        // which ends the search.
        while (narrow.cx < wide.cx) {
            int mid = (narrow.cx + wide.cx) / 2;
            WrapToolBar(buttons, count, mid);
            last = CalcSize(buttons, count);
            if (length < last.cy) {
                if (last == narrow)
                    break;
                narrow = last;
            } else if (last.cy < length) {
                // A wrapping that cannot get narrower would search for ever.
                if (last == wide)
                    break;
                wide = last;
            } else {
                break;
            }
        }
        // End with a wrapping that fits, if any does.
        if (last.cy > length && last != wide)
            WrapToolBar(buttons, count, wide.cx);
        return;
    }
    int target = WrapToolBar(buttons, count, length);
    // Equal counts mean the narrowest wrapping needs no more rows, so nothing is left to search;
    // the flags then stand as this call with width 0 set them.
    if (target != WrapToolBar(buttons, count, 0)) {
        int lo = 0, hi = length;
        for (;;) {
            int mid = (lo + hi) / 2;
            // The bounds are now neighbours: lo needs too many rows and hi does not. Five buttons
            // of 23 in a length of 100 need two rows, and the search narrows hi to 69, giving rows
            // of three and two instead of four and one.
            if (mid == lo) {
                WrapToolBar(buttons, count, hi);
                break;
            }
            if (WrapToolBar(buttons, count, mid) > target)
                lo = mid;
            else
                hi = mid;
        }
    }
    CSize size = CalcSize(buttons, count);
    WrapToolBar(buttons, count, size.cx);
}

// Chooses a wrapping from the bar's style and the mode, measures it, commits it if asked and adds
// the borders. A bar with CBRS_SIZE_FIXED keeps the wrap flags the control has now.
CSize CFixMFCToolBar::CalcLayout(DWORD dwMode, int nLength)
{
    int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    std::vector<TBBUTTON> buttons(count);
    for (int i = 0; i < count; ++i)
        SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&buttons[i]));
    TBBUTTON* data = count ? buttons.data() : nullptr;
    BOOL horz = (dwMode & LM_HORZ) != 0;

    if (!(m_dwStyle & CBRS_SIZE_FIXED)) {
        if (!(m_dwStyle & CBRS_SIZE_DYNAMIC)) {
            // 32767 stands for no limit, hence one row; 0 puts the buttons one below the other, as
            // far as WrapToolBar can break between them.
            SizeToolBar(data, count, horz ? 32767 : 0);
        } else if (dwMode & LM_MRUWIDTH) {
            SizeToolBar(data, count, m_nMRUWidth);
        } else if (dwMode & LM_HORZDOCK) {
            SizeToolBar(data, count, 32767);
        } else if (dwMode & LM_VERTDOCK) {
            SizeToolBar(data, count, 0);
        } else if (nLength != -1) {
            // Insetting an empty rectangle by the borders makes its width and height negative.
            // Adding them takes the borders off the length, so borders of 6 on both sides turn 200
            // into 188; the subtraction at the end puts them back on.
            CRect borders(0, 0, 0, 0);
            CalcInsideRect(borders, horz);
            BOOL vertical = (dwMode & LM_LENGTHY) != 0;
            SizeToolBar(data, count, nLength + (vertical ? borders.Height() : borders.Width()), vertical);
        } else if (m_dwStyle & CBRS_FLOATING) {
            SizeToolBar(data, count, m_nMRUWidth);
        } else {
            SizeToolBar(data, count, horz ? 32767 : 0);
        }
    }
    CSize size = CalcSize(data, count);

    if (dwMode & LM_COMMIT) {
        BOOL delayed = m_bDelayedButtonLayout;
        m_bDelayedButtonLayout = FALSE;
        struct Control {
            int index;
            HWND wnd;
            CRect before;
        };
        // Child controls, found by the command id of their separator, are noted with its screen
        // position before buttons change, since the old places cannot be read afterwards.
        std::vector<Control> controls;
        for (int i = 0; i < count; ++i) {
            if ((buttons[i].fsStyle & TBSTYLE_SEP) && buttons[i].idCommand != 0) {
                HWND wnd = ::GetDlgItem(m_hWnd, buttons[i].idCommand);
                if (!wnd)
                    continue;
                CRect rc;
                SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
                ClientToScreen(&rc);
                controls.push_back({i, wnd, rc});
            }
        }
        // The next layout with LM_MRUWIDTH starts from this width, so a floating bar gets its
        // shape back.
        if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC))
            m_nMRUWidth = size.cx;
        for (int i = 0; i < count; ++i) {
            TBBUTTON now = {};
            SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&now));
            const TBBUTTON& want = buttons[i];
            // Buttons that already match are left alone, which saves repainting them.
            if (now.iBitmap == want.iBitmap && now.idCommand == want.idCommand && now.fsState == want.fsState &&
                now.fsStyle == want.fsStyle && now.dwData == want.dwData && now.iString == want.iString)
                continue;
            // Clearing WS_VISIBLE in the style word keeps the control from painting the state
            // between delete and insert.
            LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
            ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style & ~WS_VISIBLE);
            SendMessage(TB_DELETEBUTTON, i);
            SendMessage(TB_INSERTBUTTONA, i, reinterpret_cast<LPARAM>(&want));
            ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
            // A separator's iBitmap is its width. A change there shifts the buttons behind it, so
            // the whole bar is repainted instead of one rectangle.
            bool separatorChanged = ((now.fsStyle ^ want.fsStyle) & TBSTYLE_SEP) ||
                                    ((want.fsStyle & TBSTYLE_SEP) && now.iBitmap != want.iBitmap);
            if (separatorChanged) {
                Invalidate();
            } else {
                CRect rc;
                SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
                InvalidateRect(&rc);
            }
        }
        for (const Control& c : controls) {
            CRect after;
            SendMessage(TB_GETITEMRECT, c.index, reinterpret_cast<LPARAM>(&after));
            ClientToScreen(&after);
            if (after.TopLeft() == c.before.TopLeft())
                continue;
            CRect wr;
            ::GetWindowRect(c.wnd, &wr);
            // The control moves by as much as its separator did, which keeps its own offset: from
            // (100, 5) to (0, 27) is -100 and +22. SetWindowPos then needs the place in the bar's
            // client coordinates.
            wr.OffsetRect(after.left - c.before.left, after.top - c.before.top);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&wr), 2);
            ::SetWindowPos(c.wnd, nullptr, wr.left, wr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_bDelayedButtonLayout = delayed;
    }

    CRect borders(0, 0, 0, 0);
    CalcInsideRect(borders, horz);
    size.cx -= borders.Width();
    size.cy -= borders.Height();
    // The base class's size is the lower limit; it also brings in the stretching.
    CSize fixed = CControlBar::CalcFixedLayout((dwMode & LM_STRETCH) != 0, horz);
    size.cx = std::max<LONG>(size.cx, fixed.cx);
    size.cy = std::max<LONG>(size.cy, fixed.cy);
    return size;
}

CSize CFixMFCToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ : 0));
}

CSize CFixMFCToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // A docking query without a length or a commit goes through the virtual CalcFixedLayout, so an
    // override of it is respected here too.
    if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    return CalcLayout(dwMode, nLength);
}

// Commits a new layout once the base class has taken over the new style: a floating dynamic bar
// returns to its last width, a docked one follows its orientation.
void CFixMFCToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CToolBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
    if (dwOldStyle == dwNewStyle)
        return;
    DWORD mode = LM_COMMIT;
    if ((dwNewStyle & CBRS_FLOATING) && (dwNewStyle & CBRS_SIZE_DYNAMIC))
        mode |= LM_HORZ | LM_MRUWIDTH;
    else if (dwNewStyle & CBRS_ORIENT_HORZ)
        mode |= LM_HORZ | LM_HORZDOCK;
    else
        mode |= LM_VERTDOCK;
    CalcLayout(mode);
}

// ---- CFlatToolBar

IMPLEMENT_DYNAMIC(CFlatToolBar, CFixMFCToolBar)

BEGIN_MESSAGE_MAP(CFlatToolBar, CFixMFCToolBar)
    ON_WM_CREATE()
    ON_WM_NCCREATE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_NOTIFY_REFLECT(TBN_DROPDOWN, OnDropDown)
    ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnNeedTextA)
END_MESSAGE_MAP()

CFlatToolBar::CFlatToolBar()
{
    m_bKeepWrappedDropDownWidth = TRUE;
}

CFlatToolBar::~CFlatToolBar()
{
    while (m_pDropDowns) {
        DropDownEntry* next = m_pDropDowns->next;
        delete m_pDropDowns;
        m_pDropDowns = next;
    }
}

// New entries go to the front, so a later menu for the same command hides the earlier one. The
// list owns its entries until the destructor.
void CFlatToolBar::AddDropDownMenu(UINT command, UINT menuId)
{
    m_pDropDowns = new DropDownEntry{m_pDropDowns, command, menuId};
}

BOOL CFlatToolBar::LoadToolBar(UINT id)
{
    // The base class loads the buttons with the flat style on, whatever the control's version; the
    // caller's style returns afterwards.
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    BOOL result = CToolBar::LoadToolBar(id);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
    return result;
}

LRESULT CFlatToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // In a band the rebar sizes and paints the control: the control bar's
    // borders and painting would only get in the way.
    if (m_bInReBar) {
        switch (message) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
            return DefWindowProc(message, wParam, lParam);
        default:
            break;
        }
    }
    return CFixMFCToolBar::WindowProc(message, wParam, lParam);
}

int CFlatToolBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFixMFCToolBar::OnCreate(lpcs) == -1)
        return -1;
    ModifyStyle(0, TBSTYLE_FLAT);
    return 0;
}

// WM_NCCREATE precedes the first WM_NCCALCSIZE, so the flag is set before WindowProc has to decide
// about it. The frame becomes the owner, and OnDropDownButton hands its menus to that owner.
BOOL CFlatToolBar::OnNcCreate(LPCREATESTRUCT lpcs)
{
    char name[32] = {};
    if (lpcs->hwndParent && ::GetClassNameA(lpcs->hwndParent, name, sizeof name) && lstrcmpA(name, REBARCLASSNAMEA) == 0) {
        CWnd* parent = CWnd::FromHandle(lpcs->hwndParent);
        CFrameWnd* frame = parent->GetParentFrame();
        if (frame)
            SetOwner(frame);
        m_bInReBar = TRUE;
    }
    return CFixMFCToolBar::OnNcCreate(lpcs);
}

void CFlatToolBar::OnWindowPosChanging(WINDOWPOS* pos)
{
    CFixMFCToolBar::OnWindowPosChanging(pos);
    // Still the old place, as the move has not happened yet; OnWindowPosChanged repaints it.
    GetWindowRect(&m_rcOldPos);
}

void CFlatToolBar::OnWindowPosChanged(WINDOWPOS* pos)
{
    CFixMFCToolBar::OnWindowPosChanged(pos);
    if (!(pos->flags & SWP_NOMOVE)) {
        InvalidateOldPos(m_rcOldPos);
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
}

void CFlatToolBar::InvalidateOldPos(const RECT& oldRect)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    CRect rc(oldRect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rc), 2);
    ::InvalidateRect(parent, &rc, TRUE);
    // Siblings that overlapped the old place are repainted too. InvalidateRect covers just their
    // client area, so their frames get a WM_NCPAINT, where 1 means the whole frame.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect wr, common;
        ::GetWindowRect(child, &wr);
        if (!common.IntersectRect(&wr, &oldRect))
            continue;
        ::MapWindowPoints(nullptr, child, reinterpret_cast<LPPOINT>(&common), 2);
        ::InvalidateRect(child, &common, TRUE);
        ::SendMessageA(child, WM_NCPAINT, 1, 0);
    }
}

void CFlatToolBar::OnDropDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nmtb = reinterpret_cast<NMTOOLBARA*>(pNMHDR);
    CRect rc;
    // TB_GETRECT takes the command id that the notification carries, unlike TB_GETITEMRECT, which
    // takes an index.
    SendMessage(TB_GETRECT, nmtb->iItem, reinterpret_cast<LPARAM>(&rc));
    ClientToScreen(&rc);
    OnDropDownButton(nmtb, nmtb->iItem, rc);
    *pResult = 0;
}

void CFlatToolBar::OnDropDownButton(NMTOOLBARA*, UINT id, const RECT& screenRect)
{
    for (DropDownEntry* e = m_pDropDowns; e; e = e->next) {
        if (e->command != id)
            continue;
        if (!e->menuId)
            return;
        CMenu menu;
        if (!menu.LoadMenu(e->menuId))
            return;
        // A loaded menu resource is a menu bar, and what can be tracked is a popup inside it. The
        // CMenu lives until the tracking call has returned.
        CMenu* popup = menu.GetSubMenu(0);
        CWnd* owner = GetOwner() ? GetOwner() : GetParent();
        if (popup)
            popup->TrackPopupMenu(TPM_VERTICAL, screenRect.left, screenRect.bottom, owner);
        return;
    }
}

BOOL CFlatToolBar::OnNeedTextA(UINT, NMHDR*, LRESULT*)
{
    // FALSE lets the notification go on to further handlers.
    return FALSE;
}
