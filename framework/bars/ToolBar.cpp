/*
 * Wraps the common toolbar control, which holds the buttons itself; this class keeps the sizes,
 * the image bitmap and the last floating width. A toolbar resource is loaded as sizes, then
 * buttons, then bitmap, and changes that affect the layout go through DelayLayout, which marks the
 * layout stale and asks the frame for a new one. The frame's layout calls end in CalcLayout, which
 * picks a row width, lets WrapButtons break the rows and measures the result. Command updates read
 * and write each button through GetButtonStyle and SetButtonStyle, which pack the control's style
 * and state into one number.
 */
#include "bars/ToolBar.h"

#include "core/Module.h"
#include "gdi/SysBitmaps.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// In pixels. SetButtons stores it in a separator's iBitmap, where WrapButtons reads it back.
const int kSeparatorWidth = 6;

// A button's CCmdUI: the button's enabled and checked states.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* bar = nullptr;

    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Disabling also clears the pressed bit, so a button disabled while held down doesn't stay
        // drawn as pressed.
        UINT next = bOn ? style & ~TBBS_DISABLED : (style | TBBS_DISABLED) & ~TBBS_PRESSED;
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int nCheck) override
    {
        // Both check bits are cleared first, so checked and indeterminate never stand together.
        // Values other than 1 and 2 leave the button unchecked.
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        // Compares with the button's present style, so an update that changes nothing sends the
        // control no message.
        if (style != bar->GetButtonStyle(static_cast<int>(m_nIndex)))
            bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR) override {}
};

// The classic toolbar resource.
struct ToolBarResource {
    WORD wVersion;
    WORD wWidth;
    WORD wHeight;
    WORD wItemCount;
};

}  // namespace

CToolBar::~CToolBar()
{
    // The window goes first, because the control draws from the bitmap for as long as it exists.
    if (m_hWnd)
        DestroyWindow();
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(1, 1, 1, 1), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    // The frame places and sizes the bar; the control must not do it itself.
    DWORD ctrl = dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (!CreateBar(0, TOOLBARCLASSNAMEA, dwStyle, ctrl, pParentWnd, nID))
        return FALSE;
    // The control needs the structure's size before it is given any button.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // SetSizes only stores its values while there is no window, so sizes chosen before creation
    // reach the control here.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, lpszResourceName, RT_TOOLBAR);
    HGLOBAL global = res ? ::LoadResource(inst, res) : nullptr;
    auto* data = global ? static_cast<const ToolBarResource*>(::LockResource(global)) : nullptr;
    DWORD bytes = res ? ::SizeofResource(inst, res) : 0;
    // The size is checked in two steps: the header has to be there before wItemCount can be read,
    // then the item list has to fit. With 10 items the resource needs at least 8 + 20 = 28 bytes.
    if (!data || bytes < sizeof(ToolBarResource) || data->wVersion != 1 ||
        bytes < sizeof(ToolBarResource) + data->wItemCount * sizeof(WORD))
        return FALSE;
    const WORD* items = reinterpret_cast<const WORD*>(data + 1);
    std::vector<UINT> ids(items, items + data->wItemCount);
    // Has to come before LoadBitmap, since SetBitmap divides by the image width set here. An image
    // of 16 by 15 gives a button of 23 by 22.
    SetSizes(CSize(data->wWidth + 7, data->wHeight + 7), CSize(data->wWidth, data->wHeight));
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName)
{
    // The image's black, greys and white follow the user's colour scheme.
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, lpszResourceName, reinterpret_cast<LPCSTR>(RT_BITMAP));
    HBITMAP bitmap = res ? AfxLoadSysColorBitmap(inst, res) : nullptr;
    return bitmap && SetBitmap(bitmap);
}

// Past the first check the bar owns the bitmap: it is kept on success and deleted on failure. If a
// replacement fails, the previous bitmap stays in use.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    BITMAP info = {};
    if (!hbmImageWell || !::GetObjectA(hbmImageWell, sizeof info, &info) || m_sizeImage.cx <= 0)
        return FALSE;
    // The images lie side by side, so a bitmap 160 wide with images 16 wide holds 10.
    int images = info.bmWidth / m_sizeImage.cx;
    BOOL ok;
    if (m_hbmImageWell) {
        // A null instance tells the control that the number beside it is a bitmap handle, not a
        // resource id. The old bitmap may be deleted only after the control has switched to the
        // new one.
        TBREPLACEBITMAP replace = {nullptr, reinterpret_cast<UINT_PTR>(m_hbmImageWell), nullptr,
                                   reinterpret_cast<UINT_PTR>(hbmImageWell), images};
        ok = static_cast<BOOL>(SendMessage(TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace)));
        if (ok)
            ::DeleteObject(m_hbmImageWell);
    } else {
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(hbmImageWell)};
        ok = SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) != -1;
    }
    if (!ok) {
        ::DeleteObject(hbmImageWell);
        return FALSE;
    }
    m_hbmImageWell = hbmImageWell;
    Invalidate();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (!m_hWnd)
        return;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
    DelayLayout();
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Deleting index 0 until nothing is left avoids tracking indexes that shift.
    while (GetCount() > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& b = buttons[static_cast<size_t>(i)];
        b = TBBUTTON{};
        b.idCommand = lpIDArray ? static_cast<int>(lpIDArray[i]) : 0;
        b.fsState = TBSTATE_ENABLED;
        if (b.idCommand == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = kSeparatorWidth;
        } else {
            b.fsStyle = TBSTYLE_BUTTON;
            // Separators use up no image. For the ids A, separator, B the buttons get images 0 and
            // 1, so the bitmap holds pictures for real buttons only.
            b.iBitmap = image++;
        }
        b.iString = -1;
    }
    BOOL ok = nIDCount == 0 ||
              SendMessage(TB_ADDBUTTONSA, static_cast<WPARAM>(nIDCount), reinterpret_cast<LPARAM>(buttons.data()));
    DelayLayout();
    return ok;
}

// The structure is zeroed first, so callers that ignore the result see zeros and not leftover
// stack contents.
BOOL CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const
{
    *pButton = TBBUTTON{};
    return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pButton)));
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind));
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON b;
    return GetButton(nIndex, &b) ? static_cast<UINT>(b.idCommand) : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b))
        return 0;
    // The low word is the control's style, the high word its state with the enabled bit inverted,
    // so a plain enabled button has a high word of 0. State 0x04 (enabled) gives 0, 0x00
    // (disabled) gives 4, and 0x05 (enabled and checked) gives 1.
    return MAKELONG(b.fsStyle, b.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b))
        return;
    BYTE style = static_cast<BYTE>(LOWORD(nStyle));
    // Undoes the inversion made in GetButtonStyle; the two have to change together.
    BYTE state = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    if (style != b.fsStyle) {
        TBBUTTONINFOA info = {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_STYLE;
        info.fsStyle = style;
        SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
        DelayLayout();
    }
    // The wrap bit belongs to the layout.
    state = static_cast<BYTE>((state & ~TBSTATE_WRAP) | (b.fsState & TBSTATE_WRAP));
    // The control finds the button for this message by command id, not by index.
    if (state != b.fsState)
        SendMessage(TB_SETSTATE, static_cast<WPARAM>(b.idCommand), MAKELONG(state, 0));
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b))
        return;
    nID = static_cast<UINT>(b.idCommand);
    nStyle = MAKELONG(b.fsStyle, b.fsState ^ TBSTATE_ENABLED);
    iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE | TBIF_STYLE;
    info.idCommand = static_cast<int>(nID);
    info.iImage = iImage;
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    // Runs after the new id is in place, because it reads the button again and sets the state by
    // that id. The style already matches by then, so only the state is left to change.
    SetButtonStyle(nIndex, nStyle);
    DelayLayout();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText)
{
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = const_cast<LPSTR>(lpszText ? lpszText : "");
    BOOL ok = static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info)));
    DelayLayout();
    return ok;
}

CString CToolBar::GetButtonText(int nIndex) const
{
    // Holds up to 255 characters and the terminator; it starts zeroed, so a failed query returns
    // an empty string.
    char text[256] = {};
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = text;
    info.cchText = static_cast<int>(sizeof text);
    SendMessage(TB_GETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    return text;
}

void CToolBar::DelayLayout()
{
    // Stays set until CalcLayout has run. Without a docking frame only the flag is set.
    m_bDelayedButtonLayout = TRUE;
    if (CFrameWnd* frame = GetDockingFrame())
        frame->DelayRecalcLayout();
}

// Fills rows greedily. With six buttons 23 wide and nWidth 70, x reaches 69 at the third; 69 + 23
// = 92 is too wide, so the row ends there and the next three form a second one. An nWidth of 0
// breaks after every visible button but the last, giving one column.
void CToolBar::WrapButtons(int nWidth)
{
    int count = GetCount();
    int x = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b;
        GetButton(i, &b);
        BYTE state = static_cast<BYTE>(b.fsState & ~TBSTATE_WRAP);
        if (!(b.fsState & TBSTATE_HIDDEN)) {
            CRect r;
            GetItemRect(i, &r);
            int width = (b.fsStyle & TBSTYLE_SEP) ? b.iBitmap : r.Width();
            // Wrapping after this button when the next one would not fit.
            x += width;
            int next = 0;
            // Looks past hidden buttons for the next visible one. If there is none, next stays 0
            // and the last button never gets a wrap.
            for (int j = i + 1; j < count && next == 0; ++j) {
                TBBUTTON n;
                GetButton(j, &n);
                if (n.fsState & TBSTATE_HIDDEN)
                    continue;
                CRect nr;
                GetItemRect(j, &nr);
                next = (n.fsStyle & TBSTYLE_SEP) ? n.iBitmap : nr.Width();
            }
            if (next && x + next > nWidth) {
                state |= TBSTATE_WRAP;
                x = 0;
            }
        }
        if (state != b.fsState) {
            // The control lays its rows out again only for a button inserted.
            b.fsState = state;
            // Takes the button out and puts it back at the same index with only its wrap bit
            // changed. Buttons whose wrap bit is already right are left alone.
            SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(i));
            SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        }
    }
}

// Tries widths in steps of one button, so 23, 46, 69 and so on for a button 23 wide, and returns
// the first whose rows fit nHeight. Each trial really rewraps the buttons, which is why CalcLayout
// wraps once more with the width it settles on.
int CToolBar::WidthForHeight(int nHeight)
{
    for (int width = m_sizeButton.cx; width < 32767; width += m_sizeButton.cx) {
        WrapButtons(width);
        CSize extent = ButtonsExtent();
        if (extent.cy <= nHeight)
            return width;
        if (extent.cx < width)
            break;  // one row already
    }
    return 32767;
}

// The furthest right and bottom edges of the visible buttons, measured from the client area's
// origin. A bar with no visible button gives 0 by 0.
CSize CToolBar::ButtonsExtent() const
{
    CSize extent(0, 0);
    for (int i = 0, n = GetCount(); i < n; ++i) {
        TBBUTTON b;
        GetButton(i, &b);
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        CRect r;
        GetItemRect(i, &r);
        extent.cx = std::max(extent.cx, r.right);
        extent.cy = std::max(extent.cy, r.bottom);
    }
    return extent;
}

CSize CToolBar::CalcLayout(DWORD dwMode, int nLength)
{
    BOOL floating = (m_dwStyle & CBRS_FLOATING) != 0;
    BOOL horz = (dwMode & (LM_HORZ | LM_HORZDOCK)) != 0 && !(dwMode & LM_VERTDOCK);
    CRect in(0, 0, 0, 0);
    CalcInsideRect(in, horz);
    // Shrinking an empty rectangle by the borders makes its sides negative, so the negated sides
    // are the room the borders take.
    int borderX = -in.Width(), borderY = -in.Height();
    if (m_hWnd && !(m_dwStyle & CBRS_SIZE_FIXED)) {
        // The first case that applies wins. A vertical bar is one column; a dynamic bar takes its
        // remembered width, then nLength as a width, then nLength as a height under LM_LENGTHY,
        // then the remembered width while it floats. Lengths include the borders, which are taken
        // off before wrapping: 100 with borders of 2 leaves 98 for buttons.
        int width = 32767;  // one row
        if (!horz)
            width = 0;  // one column
        else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (dwMode & LM_MRUWIDTH))
            width = m_nMRUWidth - borderX;
        else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && nLength >= 0 && !(dwMode & LM_LENGTHY))
            width = nLength - borderX;
        else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && nLength >= 0)
            width = WidthForHeight(nLength - borderY);
        else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && floating && !(dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
            width = m_nMRUWidth - borderX;
        WrapButtons(width);
    }
    CSize size = ButtonsExtent();
    size.cx += borderX;
    size.cy += borderY;
    // Only a committed layout of a floating dynamic bar is remembered, borders included, so trial
    // sizes and docked layouts don't disturb the width it floats at.
    if ((dwMode & LM_COMMIT) && floating && (m_dwStyle & CBRS_SIZE_DYNAMIC))
        m_nMRUWidth = size.cx;
    m_bDelayedButtonLayout = FALSE;
    CSize fixed = CControlBar::CalcFixedLayout(FALSE, horz);
    return CSize(std::max(size.cx, fixed.cx), std::max(size.cy, fixed.cy));
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CalcLayout(bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
    return Stretched(size, bStretch, bHorz);
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // A plain question for the docked size goes to the fixed layout, which can also stretch the
    // bar. The other modes need CalcLayout, which knows lengths, the remembered width and commits.
    if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    return CalcLayout(dwMode, nLength);
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    // The exclusive or leaves the bits that changed; only a new side or a switch between docked
    // and floating calls for new rows.
    if ((dwOldStyle ^ dwNewStyle) & (CBRS_ALIGN_ANY | CBRS_FLOATING))
        DelayLayout();
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    for (int i = 0, n = GetCount(); i < n; ++i) {
        TBBUTTON b;
        GetButton(i, &b);
        if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN))
            continue;
        CRect r;
        GetItemRect(i, &r);
        if (!r.PtInRect(point))
            continue;
        if (pTI) {
            pTI->hwnd = m_hWnd;
            pTI->uId = static_cast<UINT_PTR>(b.idCommand);
            pTI->rect = r;
            // The tooltip asks for the text when it is about to show, so no string has to be kept
            // alive here.
            pTI->lpszText = LPSTR_TEXTCALLBACKA;
        }
        return b.idCommand;
    }
    return -1;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON b;
        GetButton(static_cast<int>(state.m_nIndex), &b);
        // Separators carry no command, so no handler is asked about them. For other buttons
        // bDisableIfNoHndler is passed on, whereas the status bar always passes FALSE.
        if (b.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nID = static_cast<UINT>(b.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
