// The saved layout: columns, styles, view and sort column in the profile
// section "Settings\<profile name>" and in an archive, and how a saved
// layout is applied to freshly made columns.
#include "list/UIODListCtrl.h"

#include <vector>

// Works in both directions: the saved order and widths go to the control, then the arrays are
// brought in line with the columns that really exist. The columns must have been inserted before.
void CUIODListCtrl::ApplySavedLayout()
{
    const int columns = GetColumnCount();
    // An order saved for another number of columns is not applied; the control keeps its own.
    if (columns > 0 && m_order.GetSize() == columns)
        SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    if (!m_widths.IsEmpty()) {
        // A width of 0 means that none was saved and leaves the column as it is. Columns beyond
        // the saved ones keep their width too.
        for (int i = 0; i < columns && i < m_widths.GetSize(); i++)
            if (LOWORD(m_widths[i]))
                SetColumnWidth(i, LOWORD(m_widths[i]));
    } else {
        for (int i = 0; i < columns; i++)
            m_widths.Add(GetColumnWidth(i));
    }
    // Read back from the control, so m_order matches the present columns even when the saved order
    // was passed over.
    m_order.SetSize(columns);
    if (columns > 0)
        SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    m_widths.SetSize(columns);
    while (m_types.GetSize() > columns)
        m_types.RemoveAt(m_types.GetSize() - 1);
    EnsureColumnArrays(columns);
}

// Fills only members and touches no window, so AdjustCreateStyle can call it before the control
// exists. Values missing from the profile keep what the members hold, apart from the headings,
// which become empty.
void CUIODListCtrl::LoadProfile()
{
    if (m_strSection.IsEmpty())
        return;
    CWinApp* app = AfxGetApp();
    const char* section = m_strSection;
    m_strHeadings = app->GetProfileString(section, "Title");
    if (m_strHeadings.GetLength() > kMaxHeadingBytes)
        m_strHeadings = m_strHeadings.Left(kMaxHeadingBytes);
    // "Whole" repeats the style's bit. Where the two differ (layouts saved
    // while a flag of its own said "off" over whole rows) the style is what
    // the user saw; a layout without "Ext" still has its "Whole".
    DWORD ext = m_dwExStyle & ~static_cast<DWORD>(LVS_EX_FULLROWSELECT);
    if (app->GetProfileInt(section, "Whole", (m_dwExStyle & LVS_EX_FULLROWSELECT) != 0))
        ext |= LVS_EX_FULLROWSELECT;
    // The value built above is only the default: a stored "Ext" wins over "Whole".
    m_dwExStyle = app->GetProfileInt(section, "Ext", static_cast<int>(ext));
    m_nViewType = static_cast<int>(app->GetProfileInt(section, "Like", m_nViewType)) & LVS_TYPEMASK;
    m_bColumnsResizable = app->GetProfileInt(section, "Reset", m_bColumnsResizable) != 0;
    int sortCol = static_cast<int>(app->GetProfileInt(section, "Orderno", m_nSortCol));
    m_nSortCol = sortCol >= 0 && sortCol < kMaxSavedColumns ? sortCol : 0;
    // A count past what a heading string can hold, or an order that is not
    // a permutation of the columns, is not a layout of this control.
    const int number = static_cast<int>(app->GetProfileInt(section, "Number", 0));
    // Headings, styles and sort column read so far stay in force; only order and widths are given
    // up.
    if (number <= 0 || number > kMaxSavedColumns)
        return;
    std::vector<int> order(static_cast<size_t>(number)), widths(static_cast<size_t>(number));
    std::vector<bool> seen(static_cast<size_t>(number), false);
    bool permutation = true;
    char key[16];
    for (int n = 1; n <= number; n++) {
        wsprintfA(key, "%s%d", "O", n);
        int o = static_cast<int>(app->GetProfileInt(section, key, 0));
        // Each position must occur once. With three columns, 0, 2, 2 fails at the second 2; a
        // missing key reads as 0 and fails as soon as another column has 0.
        if (o < 0 || o >= number || seen[static_cast<size_t>(o)])
            permutation = false;
        else
            seen[static_cast<size_t>(o)] = true;
        order[static_cast<size_t>(n - 1)] = o;
        wsprintfA(key, "%s%d", "W", n);
        int w = static_cast<int>(app->GetProfileInt(section, key, 0));
        // Only the low word is a width. Zero and negative values become 0, which ApplySavedLayout
        // skips.
        widths[static_cast<size_t>(n - 1)] = w > 0 ? (w & 0xFFFF) : 0;
    }
    m_widths.SetSize(number);
    for (int i = 0; i < number; i++)
        m_widths[i] = widths[static_cast<size_t>(i)];
    // A bad order does not cost the widths; they were taken over above.
    if (permutation) {
        m_order.SetSize(number);
        for (int i = 0; i < number; i++)
            m_order[i] = order[static_cast<size_t>(i)];
    }
}

// Needs a live window, because styles, view, column count and order are asked from the control.
// Without a section or a window nothing is written.
void CUIODListCtrl::SaveProfile()
{
    if (m_strSection.IsEmpty() || !GetSafeHwnd())
        return;
    CWinApp* app = AfxGetApp();
    const char* section = m_strSection;
    const int columns = GetColumnCount();
    app->WriteProfileString(section, "Title", m_strHeadings);
    app->WriteProfileInt(section, "Ext", static_cast<int>(GetExtendedStyle()));
    app->WriteProfileInt(section, "Whole", GetFullRowSel());
    app->WriteProfileInt(section, "Like", GetViewType());
    app->WriteProfileInt(section, "Reset", m_bColumnsResizable);
    app->WriteProfileInt(section, "Number", columns);
    app->WriteProfileInt(section, "Orderno", m_nSortCol);
    if (columns == 0)
        return;
    m_order.SetSize(columns);
    SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    char key[16];
    // Keys count from 1 and the array from 0: "O1" holds m_order[0]. LoadProfile reads them back
    // the same way.
    for (int n = 1; n <= columns; n++) {
        wsprintfA(key, "%s%d", "O", n);
        app->WriteProfileInt(section, key, m_order[n - 1]);
    }
    // Widths come from m_widths, which can be shorter than the column count, hence the second
    // limit.
    for (int n = 1; n <= columns && n <= m_widths.GetSize(); n++) {
        wsprintfA(key, "%s%d", "W", n);
        app->WriteProfileInt(section, key, m_widths[n - 1]);
    }
}

// An empty or null name switches the profile off, since LoadProfile and SaveProfile do nothing
// without a section. Setting a name does not load its layout.
void CUIODListCtrl::SetProfileName(LPCSTR pszName)
{
    if (!pszName || !*pszName) {
        m_strSection.Empty();
        return;
    }
    // Must come before the section changes, so that the present layout is stored under the old
    // name.
    SaveProfile();
    m_strSection = CString("Settings\\") + pszName;
}

// The profile is loaded first because m_nViewType supplies the view bits. Other style bits are
// kept, and LVS_SHOWSELALWAYS is added so that DrawItem marks the selection without the focus as
// well.
void CUIODListCtrl::AdjustCreateStyle(DWORD& dwStyle)
{
    LoadProfile();
    dwStyle = (dwStyle & ~static_cast<DWORD>(LVS_TYPEMASK)) | static_cast<DWORD>(m_nViewType) | LVS_SHOWSELALWAYS;
}

// Both halves must keep the same sequence of fields, as the archive carries no names. Loading
// fills the members only; ApplySavedLayout is what brings order and widths to the control.
void CUIODListCtrl::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int columns = GetColumnCount();
        // Holds at least one element even for a list without columns.
        std::vector<int> order(static_cast<size_t>(columns > 0 ? columns : 1));
        if (columns > 0)
            SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(order.data()));
        ar << m_strHeadings;
        ar << columns;
        for (int i = 0; i < columns; i++)
            ar << order[static_cast<size_t>(i)] << GetColumnWidth(i);
        ar << static_cast<int>(GetExtendedStyle()) << GetFullRowSel() << GetViewType() << m_bColumnsResizable;
        return;
    }
    CString headings;
    int columns = 0;
    ar >> headings >> columns;
    // Checked before the vectors are sized, so a damaged count ends in an archive exception and
    // not in a huge allocation.
    if (columns < 0 || columns > kMaxSavedColumns)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<int> order(static_cast<size_t>(columns)), widths(static_cast<size_t>(columns));
    for (int i = 0; i < columns; i++)
        ar >> order[static_cast<size_t>(i)] >> widths[static_cast<size_t>(i)];
    // The full-row flag repeats the extended style's bit, which stands.
    int ext = 0, whole = 0, view = 0, resizable = 0;
    // The full-row flag is read although it is not used, to keep the fields after it in step.
    ar >> ext >> whole >> view >> resizable;
    // Members change only after the last value has been read, so an exception on the way leaves
    // the former layout whole.
    m_strHeadings = headings.Left(kMaxHeadingBytes);
    m_order.SetSize(columns);
    m_widths.SetSize(columns);
    for (int i = 0; i < columns; i++) {
        m_order[i] = order[static_cast<size_t>(i)];
        m_widths[i] = widths[static_cast<size_t>(i)];
    }
    m_dwExStyle = static_cast<DWORD>(ext);
    m_nViewType = view & LVS_TYPEMASK;
    m_bColumnsResizable = resizable;
}
