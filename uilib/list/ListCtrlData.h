// The item data of the owner-drawn list and of the tree controls: what the
// list window itself does not hold for an item (per-column colours, fonts
// and cell controls, the caller's object) and, for string items, the column
// texts and a second line. Every per-column array grows on demand: a column
// added after the item was made is written like any other, never past the end.
#pragma once

#include "KovaFx.h"

// A control drawn inside a cell: a value and a way to draw it.
class CUIODColumnCtrl : public CObject {
    DECLARE_DYNAMIC(CUIODColumnCtrl)
public:
    virtual void Draw(CDC* pDC, int left, int top, int right, int bottom, BOOL bSelected) {}
    // Returns the previous value.
    int SetValue(int nValue)
    {
        int old = m_nValue;
        m_nValue = nValue;
        return old;
    }
    int GetValue() const { return m_nValue; }

protected:
    int m_nValue = 0;
};

class CTextProgressCtrl : public CUIODColumnCtrl {
    DECLARE_DYNAMIC(CTextProgressCtrl)
};

class CUIListCtrlData : public CObject {
    DECLARE_DYNAMIC(CUIListCtrlData)
public:
    // The fonts, text colours and cell controls have room for 50 columns at
    // least, the background colours for the columns given.
    explicit CUIListCtrlData(int nColumns);
    ~CUIListCtrlData() override;

    // The column count the arrays cover; GrowColumns widens them (with the
    // default colours) and never shrinks them.
    int GetColumnCount() const { return m_nColumns; }
    virtual void GrowColumns(int nColumns);

    // Column -1 means every column. A column without a colour of its own
    // (past the arrays, or before any colour was set) reads the system's
    // current one; a column past the arrays is grown when written.
    COLORREF GetTextColor(int nCol) const;
    COLORREF GetBkColor(int nCol) const;
    void SetTextColor(int nCol, COLORREF cr);
    void SetBkColor(int nCol, COLORREF cr);

    // Column -1: TRUE when every font entry holds a font.
    BOOL HasFonts(int nCol) const;
    CFont* GetFont(int nCol) const;
    // The column (every column for -1) gets its own copy of the font.
    BOOL SetFont(CFont* pFont, int nCol);
    // Replaces the column's font handle by one made from the description.
    BOOL CreateFont(int nCol, const LOGFONTA& lf);

    CUIODColumnCtrl* GetColumnCtrl(int nCol) const;
    // Takes ownership; the previous control of the cell is deleted.
    void SetColumnCtrl(int nCol, CUIODColumnCtrl* pCtrl);

    void SetExtData(CObject* pObject, BOOL bAutoDelete)
    {
        m_pExtData = pObject;
        m_bAutoDelete = bAutoDelete ? 1 : 0;
    }
    CObject* GetExtData() const { return m_pExtData; }
    BOOL GetAutoDelete() const { return m_bAutoDelete; }
    void SetDeleted(BOOL bDeleted) { m_bDeleted = bDeleted ? 1 : 0; }
    BOOL IsDeleted() const { return m_bDeleted; }

    // Room of the arrays, for tests and drawing loops.
    int GetFontSlots() const;
    int GetBkColorSlots() const;

protected:
    // Makes every array cover column nCol.
    void EnsureColumn(int nCol);
    // The arrays are made at the first write: a list makes one record per
    // row, and most rows never get a colour, font or control of their own.
    bool HasArrays() const { return m_textColors.GetSize() != 0; }
    void MakeArrays();

    int m_nColumns = 0;
    CArray<COLORREF, COLORREF> m_bkColors;
    CArray<COLORREF, COLORREF> m_textColors;
    CArray<CFont*, CFont*> m_fonts;  // owned
    CObject* m_pExtData = nullptr;   // the caller's; deleted by CUIObjList only when auto-delete
    CArray<CUIODColumnCtrl*, CUIODColumnCtrl*> m_ctrls;  // owned
    BYTE m_bAutoDelete = 0;
    BYTE m_bDeleted = 0;
};

class CUIStrListCtrlData : public CUIListCtrlData {
    DECLARE_DYNAMIC(CUIStrListCtrlData)
public:
    explicit CUIStrListCtrlData(int nColumns);

    void GrowColumns(int nColumns) override;
    // Empty for a column that has no text.
    CString GetText(int nCol) const;
    // The same text without a copy: valid until the column's text changes.
    LPCSTR GetTextPtr(int nCol) const;
    // FALSE for a negative column; otherwise whether the column had a text before.
    BOOL SetText(int nCol, LPCSTR pszText);

    const CString& GetExtraText() const { return m_strExtra; }
    void SetExtraText(LPCSTR pszText) { m_strExtra = pszText ? pszText : ""; }

protected:
    CStringArray m_texts;
    CString m_strExtra;
};

class CUIDBListCtrlData : public CUIListCtrlData {
    DECLARE_DYNAMIC(CUIDBListCtrlData)
public:
    explicit CUIDBListCtrlData(int nColumns) : CUIListCtrlData(nColumns) {}
};

class CUIComboBoxData : public CUIListCtrlData {
    DECLARE_DYNAMIC(CUIComboBoxData)
public:
    explicit CUIComboBoxData(int nColumns) : CUIListCtrlData(nColumns) {}
};

// Owns the item data of one control.
class CUIObjList : public CObList {
    DECLARE_DYNCREATE(CUIObjList)
public:
    CUIObjList() : CObList(10) {}
    ~CUIObjList() override { DeleteAll(); }
    // Deletes every item data, and the caller's objects marked auto-delete.
    void DeleteAll();
};
