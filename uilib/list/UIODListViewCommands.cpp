// The view settings (view type, whole-row selection, extended styles) and
// the view commands of the list's menus that change them, the columns'
// commands of the header menu among them.
#include "list/UIODListCtrl.h"

BOOL CUIODListCtrl::GetFullRowSel() const
{
    // Before the window exists the style is kept in m_dwExStyle; afterwards the window's own style
    // is the one that counts.
    const DWORD style = GetSafeHwnd() ? GetExtendedStyle() : m_dwExStyle;
    return (style & LVS_EX_FULLROWSELECT) != 0;
}

// An owner-drawn list keeps the bit too, though it draws its rows itself:
// a list that stops drawing its rows (the shell list without its
// background) shows them as the bit says.
void CUIODListCtrl::SetFullRowSel(BOOL bOn)
{
    // Both sides are negated because a BOOL may hold any nonzero value for true; comparing them
    // directly could see a change where there is none.
    if (!bOn == !GetFullRowSel())
        return;
    // Without a window the bit is just remembered: there is nothing to redraw, and no profile is
    // written.
    if (!GetSafeHwnd()) {
        m_dwExStyle = bOn ? (m_dwExStyle | LVS_EX_FULLROWSELECT) : (m_dwExStyle & ~static_cast<DWORD>(LVS_EX_FULLROWSELECT));
        return;
    }
    SetExtendedStyleBits(LVS_EX_FULLROWSELECT, bOn);
    int first = GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        RedrawItem(first);
    // SetExtendedStyleBits does not save when the style had no bits set before, so the first bit
    // switched on from 0 is saved here.
    SaveProfile();
}

int CUIODListCtrl::GetViewType() const
{
    return static_cast<int>(GetStyle() & LVS_TYPEMASK);
}

void CUIODListCtrl::SetViewType(int nType)
{
    DWORD style = GetStyle();
    // Choosing the current view again changes nothing and writes no profile.
    if ((style & LVS_TYPEMASK) == static_cast<DWORD>(nType & LVS_TYPEMASK))
        return;
    // The view type is a value in two bits, not a set of flags, so the whole mask is cleared
    // before the new type goes in. LVS_ICON is 0 and is set by the clearing alone.
    ModifyStyle(LVS_TYPEMASK, static_cast<DWORD>(nType & LVS_TYPEMASK));
    m_nViewType = nType & LVS_TYPEMASK;
    SaveProfile();
}

void CUIODListCtrl::SetExtendedStyleBits(DWORD dwBits, BOOL bOn)
{
    const DWORD previous = GetExtendedStyle();
    const DWORD wanted = bOn ? (previous | dwBits) : (previous & ~dwBits);
    // A style already as wanted changes nothing, and a list that keeps a
    // profile writes nothing back for it.
    if (wanted == previous)
        return;
    SetExtendedStyle(wanted);
    if (previous != 0)
        SaveProfile();
}

void CUIODListCtrl::OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu)
{
    CListCtrl::OnInitMenuPopup(pPopup, nIndex, bSysMenu);
    // The menu point has to be set before the popup opens: with it at (0, 0) the menu is left as
    // it came.
    if (bSysMenu || !pPopup || m_ptMenu == CPoint(0, 0))
        return;
    // The header menu is recognised by its first item, so the hide command has to stay at its top;
    // otherwise the view menu's rules below would run on it.
    if (pPopup->GetMenuItemID(0) == ID_UILIST_HIDECOLUMN) {
        // Without a clicked column rename and restore are greyed. Hide is not, but OnViewCommand
        // checks the column before it hides one.
        if (m_nHeaderMenuCol < 0) {
            pPopup->EnableMenuItem(ID_UILIST_RENAMECOLUMN, MF_BYCOMMAND | MF_GRAYED);
            pPopup->EnableMenuItem(ID_UILIST_RESTORECOLUMNS, MF_BYCOMMAND | MF_GRAYED);
        }
        return;
    }
    const DWORD style = GetStyle();
    const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    const UINT reportOnly = MF_BYCOMMAND | (report ? MF_ENABLED : MF_GRAYED);
    for (UINT id : {ID_UILIST_FULLROW, ID_UILIST_GRID, ID_UILIST_RESIZABLE, ID_UILIST_HEADERDRAG})
        pPopup->EnableMenuItem(id, reportOnly);
    // Editing a cell needs the report view, sub-item editing switched on and the window's label
    // edit style, all three.
    const bool editable = report && m_bSubItemEdit && (style & LVS_EDITLABELS);
    pPopup->EnableMenuItem(ID_UILIST_EDITCELL, MF_BYCOMMAND | (editable ? MF_ENABLED : MF_GRAYED));
    if (style & LVS_OWNERDRAWFIXED)
        pPopup->EnableMenuItem(ID_UILIST_CHECKBOXES, MF_BYCOMMAND | MF_GRAYED);
    // Details is the starting value because LVS_REPORT has no case in the switch.
    UINT current = ID_UILIST_DETAILS;
    switch (style & LVS_TYPEMASK) {
    case LVS_ICON:
        current = ID_UILIST_ICONS;
        break;
    case LVS_SMALLICON:
        current = ID_UILIST_SMALLICONS;
        break;
    case LVS_LIST:
        current = ID_UILIST_LIST;
        break;
    }
    // This moves the radio mark within the id range from icons to list, so the ids of the four
    // view commands must lie between those two.
    pPopup->CheckMenuRadioItem(ID_UILIST_ICONS, ID_UILIST_LIST, current, MF_BYCOMMAND);
    const DWORD ext = GetExtendedStyle();
    // The checks are read from the window each time the menu opens, so they follow styles changed
    // from elsewhere; the resizable columns are the exception and come from a member.
    const struct {
        UINT id;
        bool on;
    } checks[] = {
        {ID_UILIST_FULLROW, (ext & LVS_EX_FULLROWSELECT) != 0},
        {ID_UILIST_RESIZABLE, m_bColumnsResizable != FALSE},
        {ID_UILIST_HEADERDRAG, (ext & LVS_EX_HEADERDRAGDROP) != 0},
        {ID_UILIST_GRID, (ext & LVS_EX_GRIDLINES) != 0},
        {ID_UILIST_CHECKBOXES, (ext & LVS_EX_CHECKBOXES) != 0},
        {ID_UILIST_TRACKSELECT, (ext & LVS_EX_TRACKSELECT) != 0},
    };
    for (const auto& c : checks)
        pPopup->CheckMenuItem(c.id, MF_BYCOMMAND | (c.on ? MF_CHECKED : MF_UNCHECKED));
}

// Commands that need more than a style bit have their own case. The bits in kExtended are flipped
// in the default branch, and an id found in neither place does nothing.
void CUIODListCtrl::OnViewCommand(UINT nID)
{
    static const struct {
        UINT id;
        DWORD bit;
    } kExtended[] = {{ID_UILIST_GRID, LVS_EX_GRIDLINES},
                     {ID_UILIST_CHECKBOXES, LVS_EX_CHECKBOXES},
                     {ID_UILIST_HEADERDRAG, LVS_EX_HEADERDRAGDROP},
                     {ID_UILIST_TRACKSELECT, LVS_EX_TRACKSELECT}};
    switch (nID) {
    case ID_UILIST_ICONS:
        SetViewType(LVS_ICON);
        return;
    case ID_UILIST_SMALLICONS:
        SetViewType(LVS_SMALLICON);
        return;
    case ID_UILIST_DETAILS:
        SetViewType(LVS_REPORT);
        return;
    case ID_UILIST_LIST:
        SetViewType(LVS_LIST);
        if (CWnd* frame = GetParentFrame())
            frame->SendMessage(WM_COMMAND, 59410);
        return;
    case ID_UILIST_FULLROW:
        SetFullRowSel(!GetFullRowSel());
        return;
    case ID_UILIST_RESIZABLE:
        m_bColumnsResizable = !m_bColumnsResizable;
        SaveProfile();
        return;
    case ID_UILIST_RESTORECOLUMNS:
        // Puts back the widths kept in m_widths, which also brings back hidden columns. The loop
        // ends at the shorter of the two, as a column may have no stored width yet.
        for (int i = 0; i < GetColumnCount() && i < m_widths.GetSize(); i++)
            SetColumnWidth(i, LOWORD(m_widths[i]));
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_HIDECOLUMN:
        if (m_nHeaderMenuCol >= 0 && m_nHeaderMenuCol < GetColumnCount()) {
            EnsureColumnArrays(m_nHeaderMenuCol + 1);
            // The width must be read before the column shrinks to 0. A column 120 wide stores 120
            // here, and the restore command brings it back to that.
            m_widths[m_nHeaderMenuCol] = GetColumnWidth(m_nHeaderMenuCol);
            SetColumnWidth(m_nHeaderMenuCol, 0);
        }
        // The clicked column is forgotten after the command, so a later one cannot act on a stale
        // index.
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_RENAMECOLUMN:
        EditHeaderItem(m_nHeaderMenuCol);
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_EDITCELL: {
        // The cell is the one under the point where the menu was opened, not where the mouse is
        // now. That point is in screen coordinates, and the hit test takes client ones.
        CPoint client(m_ptMenu);
        ScreenToClient(&client);
        int col = 0;
        const int item = HitTestEx(client, &col);
        // Column 0 is the item's label and is not edited as a sub-item; the row must also have the
        // focus.
        if (item >= 0 && col != 0 && (GetItemState(item, LVIS_FOCUSED) & LVIS_FOCUSED))
            EditSubItem(item, col);
        return;
    }
    default:
        for (const auto& e : kExtended)
            if (e.id == nID) {
                // The new state is the opposite of the window's current bit, and
                // SetExtendedStyleBits saves the profile when it changes.
                SetExtendedStyleBits(e.bit, !(GetExtendedStyle() & e.bit));
                return;
            }
    }
}
