/*
 * Keeps what a list row needs beyond the window's own data: column colours, fonts, cell controls
 * and, in the string variant, column texts. A new record has no colour, font or control arrays;
 * the first such write calls MakeArrays, and until then readers answer with the system colours or
 * null. Writes past the end go through the virtual GrowColumns, so the string variant widens its
 * texts in the same step. CUIObjList deletes the records and, where flagged, the caller's objects.
 */
#include "list/ListCtrlData.h"

IMPLEMENT_DYNAMIC(CUIODColumnCtrl, CObject)
IMPLEMENT_DYNAMIC(CTextProgressCtrl, CUIODColumnCtrl)
IMPLEMENT_DYNAMIC(CUIListCtrlData, CObject)
IMPLEMENT_DYNAMIC(CUIStrListCtrlData, CUIListCtrlData)
IMPLEMENT_DYNAMIC(CUIDBListCtrlData, CUIListCtrlData)
IMPLEMENT_DYNAMIC(CUIComboBoxData, CUIListCtrlData)
IMPLEMENT_DYNCREATE(CUIObjList, CObList)

namespace {
constexpr int kMinSlots = 50;
}

// A record without colours of its own reads the system's when asked, not
// when made: a list makes one per row, and asking the system is a call into
// it (two of them a row were a tenth of what a 10,000-file fill adds to
// reading the folder).
CUIListCtrlData::CUIListCtrlData(int nColumns) : m_nColumns(nColumns < 1 ? 1 : nColumns) {}

// Leaves m_pExtData alone: CUIObjList::DeleteAll decides whether that object goes too.
CUIListCtrlData::~CUIListCtrlData()
{
    for (int i = 0; i < m_fonts.GetSize(); i++)
        delete m_fonts[i];
    for (int i = 0; i < m_ctrls.GetSize(); i++)
        delete m_ctrls[i];
}

int CUIListCtrlData::GetFontSlots() const
{
    // Before the arrays exist this gives the size MakeArrays would use: 50 for 3 columns, 60 for
    // 60.
    return HasArrays() ? m_fonts.GetSize() : (m_nColumns > kMinSlots ? m_nColumns : kMinSlots);
}

int CUIListCtrlData::GetBkColorSlots() const
{
    return HasArrays() ? m_bkColors.GetSize() : m_nColumns;
}

void CUIListCtrlData::MakeArrays()
{
    if (HasArrays())
        return;
    // Each array is sized once: growing them an element at a time cost a
    // fill of 10,000 files some twenty allocations a row.
    const int slots = m_nColumns > kMinSlots ? m_nColumns : kMinSlots;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    m_bkColors.SetSize(m_nColumns);
    for (int i = 0; i < m_nColumns; i++)
        m_bkColors[i] = window;
    m_textColors.SetSize(slots);
    // Spare slots past the column count hold 0 to mark that no column uses them yet: with 3
    // columns, slots 3 to 49. GrowColumns looks for that mark.
    for (int i = 0; i < slots; i++)
        m_textColors[i] = i < m_nColumns ? text : 0;
    m_fonts.SetSize(slots);  // holding no font
    m_ctrls.SetSize(slots);
}

void CUIListCtrlData::GrowColumns(int nColumns)
{
    if (nColumns <= m_nColumns)
        return;
    MakeArrays();
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const int slots = nColumns > kMinSlots ? nColumns : kMinSlots;
    int had = m_bkColors.GetSize();
    if (had < nColumns) {
        m_bkColors.SetSize(nColumns);
        for (int i = had; i < nColumns; i++)
            m_bkColors[i] = window;
    }
    // The size before growth also bounds the last colour loop: going from 3 to 60 columns, slots
    // 50 to 59 are filled here and 3 to 49 there.
    had = m_textColors.GetSize();
    if (had < slots) {
        m_textColors.SetSize(slots);
        for (int i = had; i < slots; i++)
            m_textColors[i] = i < nColumns ? text : 0;
    }
    // Slots that existed past the old column count become columns now.
    for (int i = m_nColumns; i < nColumns && i < had; i++)
        if (m_textColors[i] == 0)
            m_textColors[i] = text;
    if (m_fonts.GetSize() < slots)
        m_fonts.SetSize(slots);  // new slots hold no font
    if (m_ctrls.GetSize() < slots)
        m_ctrls.SetSize(slots);
    // Set last, because the loop over the former spare slots starts at the old count.
    m_nColumns = nColumns;
}

void CUIListCtrlData::EnsureColumn(int nCol)
{
    if (nCol >= m_nColumns)
        GrowColumns(nCol + 1);
}

COLORREF CUIListCtrlData::GetTextColor(int nCol) const
{
    if (nCol < 0 || nCol >= m_nColumns || !HasArrays())
        return ::GetSysColor(COLOR_WINDOWTEXT);
    return m_textColors[nCol];
}

COLORREF CUIListCtrlData::GetBkColor(int nCol) const
{
    if (nCol < 0 || nCol >= m_nColumns || !HasArrays())
        return ::GetSysColor(COLOR_WINDOW);
    return m_bkColors[nCol];
}

void CUIListCtrlData::SetTextColor(int nCol, COLORREF cr)
{
    // The first write also settles the other columns: MakeArrays copies the system colours of that
    // moment into them, and they stop following later system changes.
    MakeArrays();
    if (nCol < 0) {
        // Covers the present columns only; one added later starts with the system colour.
        for (int i = 0; i < m_nColumns; i++)
            m_textColors[i] = cr;
        return;
    }
    EnsureColumn(nCol);
    m_textColors[nCol] = cr;
}

void CUIListCtrlData::SetBkColor(int nCol, COLORREF cr)
{
    MakeArrays();
    if (nCol < 0) {
        for (int i = 0; i < m_nColumns; i++)
            m_bkColors[i] = cr;
        return;
    }
    EnsureColumn(nCol);
    m_bkColors[nCol] = cr;
}

BOOL CUIListCtrlData::HasFonts(int nCol) const
{
    if (nCol < 0) {
        if (!HasArrays())
            return FALSE;
        // Spare slots count too, so a 3-column record needs 50 fonts for TRUE; SetFont with -1
        // fills them all.
        for (int i = 0; i < m_fonts.GetSize(); i++)
            if (!m_fonts[i])
                return FALSE;
        return TRUE;
    }
    CFont* font = GetFont(nCol);
    return font && font->GetSafeHandle() != nullptr;
}

CFont* CUIListCtrlData::GetFont(int nCol) const
{
    return nCol >= 0 && nCol < m_fonts.GetSize() ? m_fonts[nCol] : nullptr;
}

BOOL CUIListCtrlData::SetFont(CFont* pFont, int nCol)
{
    // The description is copied out first, so pFont may be one of this record's own fonts, whose
    // handle CreateFont deletes.
    LOGFONTA lf{};
    if (!pFont || !pFont->GetLogFont(&lf))
        return FALSE;
    if (nCol >= 0)
        return CreateFont(nCol, lf);
    MakeArrays();
    BOOL ok = TRUE;
    // CreateFont stands left of the && so that one failure does not keep the later slots from
    // getting their font.
    for (int i = 0; i < m_fonts.GetSize(); i++)
        ok = CreateFont(i, lf) && ok;
    return ok;
}

BOOL CUIListCtrlData::CreateFont(int nCol, const LOGFONTA& lf)
{
    if (nCol < 0)
        return FALSE;
    MakeArrays();
    // Measured against the slots, not the columns: in a 3-column record a font for column 10 goes
    // into slot 10 and the count stays 3.
    if (nCol >= m_fonts.GetSize())
        GrowColumns(nCol + 1);
    CFont*& font = m_fonts[nCol];
    if (!font)
        font = new CFont;
    else
        font->DeleteObject();
    return font->CreateFontIndirect(&lf);
}

CUIODColumnCtrl* CUIListCtrlData::GetColumnCtrl(int nCol) const
{
    return nCol >= 0 && nCol < m_ctrls.GetSize() ? m_ctrls[nCol] : nullptr;
}

void CUIListCtrlData::SetColumnCtrl(int nCol, CUIODColumnCtrl* pCtrl)
{
    if (nCol < 0) {
        // Ownership passes with the call, so a control without a cell is freed here.
        delete pCtrl;
        return;
    }
    MakeArrays();
    if (nCol >= m_ctrls.GetSize())
        GrowColumns(nCol + 1);
    delete m_ctrls[nCol];
    m_ctrls[nCol] = pCtrl;
}

CUIStrListCtrlData::CUIStrListCtrlData(int nColumns) : CUIListCtrlData(nColumns)
{
    // Uses m_nColumns rather than the argument, since the base turns a count below 1 into 1.
    m_texts.SetSize(m_nColumns);
}

void CUIStrListCtrlData::GrowColumns(int nColumns)
{
    CUIListCtrlData::GrowColumns(nColumns);
    // The base has updated m_nColumns by now, or kept it for a smaller request, so the texts never
    // shrink.
    if (m_texts.GetSize() < m_nColumns)
        m_texts.SetSize(m_nColumns);
}

CString CUIStrListCtrlData::GetText(int nCol) const
{
    return nCol >= 0 && nCol < m_texts.GetSize() ? m_texts[nCol] : CString();
}

LPCSTR CUIStrListCtrlData::GetTextPtr(int nCol) const
{
    return nCol >= 0 && nCol < m_texts.GetSize() ? static_cast<LPCSTR>(m_texts[nCol]) : "";
}

BOOL CUIStrListCtrlData::SetText(int nCol, LPCSTR pszText)
{
    if (nCol < 0)
        return FALSE;
    EnsureColumn(nCol);
    BOOL had = !m_texts[nCol].IsEmpty();
    m_texts[nCol] = pszText ? pszText : "";
    return had;
}

void CUIObjList::DeleteAll()
{
    // The caller's object goes before its record, because the pointer and the flag are stored in
    // the record.
    while (!IsEmpty()) {
        auto* data = static_cast<CUIListCtrlData*>(RemoveHead());
        if (data && data->GetAutoDelete())
            delete data->GetExtData();
        delete data;
    }
}
