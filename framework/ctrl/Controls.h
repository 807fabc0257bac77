// Thin wrappers of the standard and common controls: each is a CWnd whose
// members send the control's messages. Item data always goes through
// messages, never through a copy kept here, so a wrapper can be laid over a
// control at any time (FromHandle, DDX_Control, a view that is the control).
// The wrappers add no data members: CListView and CTreeView rely on that.
#pragma once

#include "core/Collections.h"
#include "core/Module.h"
#include "gdi/ImageList.h"
#include "win/Wnd.h"

#include <commctrl.h>

// Sends standard and common control messages on behalf of typed C++ objects, so callers work with
// ordinary arguments instead of WPARAM and LPARAM. A call casts or packs its arguments, goes
// through SendMessage on the wrapped window handle, and has the control's answer cast back to the
// expected type. The state lives in the control, so a window must exist before the other members
// are of use, whether made by Create or attached. Results are the control's raw codes, often -1
// for failure. Owner-draw and drag-list events travel the other way, from OnChildNotify overrides
// to virtual functions. This declaration lets CTabCtrl name the tooltip class ahead of its
// definition.
class CToolTipCtrl;

// Creation shared by the wrappers: a child of the given class.
#define KOVA_CONTROL_CREATE(className)                                                     \
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)              \
    {                                                                                      \
        return CWnd::Create(className, nullptr, dwStyle, rect, pParentWnd, nID);           \
    }

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default ID suits labels that are never looked up: 0xFFFF is -1 as a 16-bit value, the
    // usual ID for static text. Pass a distinct ID if the control has to be found again with
    // GetDlgItem.
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF)
    {
        return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Returns the icon shown before, or null if there was none. The control does not destroy the
    // replaced icon, so a caller that created it must do so.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    // The message hands back the former bitmap. Deleting it stays the caller's job, and the new
    // one must live for as long as the control shows it.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    // The answer is a BST_ value and not a plain yes or no: 0 is unchecked, 1 checked and 2
    // indeterminate for a three-state box. Testing it for nonzero therefore counts the third state
    // as checked.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // Sets this one button only. The other radio buttons of a group keep their marks, so the
    // caller has to clear the old choice.
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, nCheck); }
    // Combines several facts in one value: the check state in the low bits, plus flags such as
    // BST_PUSHED and BST_FOCUS. Mask out the part wanted before comparing.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pressed look. The check state stays as it was and the parent gets no
    // BN_CLICKED.
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
    // The low word of a window style belongs to the window class and the high word holds the
    // general WS_ bits. The mask keeps the BS_ part: a style of 0x50010009 gives 0x0009.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    // Takes the BS_ bits alone, in the form GetButtonStyle returns them. With bRedraw FALSE the
    // old look stays on the screen until the next paint.
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // The image type in wParam must match the handle in lParam, which is why bitmaps and icons
    // have separate setters. The button also needs the matching BS_BITMAP or BS_ICON style to show
    // an image without text.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
    // Owner-drawn buttons override it (reflected WM_DRAWITEM).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // Create made by this macro has no text argument and passes a null caption, so an edit control
    // starts empty and its text is set afterwards.
    KOVA_CONTROL_CREATE("EDIT")
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        // Passing 0 and -1 selects the whole text, while a start of -1 removes the selection. The
        // message itself does not scroll.
        SendMessage(EM_SETSEL, nStartChar, nEndChar);
        // Bringing the caret into view is a second message, sent after the selection because it
        // follows the caret's new place. Pass TRUE for bNoScroll to keep the user's scroll
        // position.
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        // The positions come back through pointers because the message's return value packs them
        // into 16 bits each and cannot report a position above 65535. The zeros leave defined
        // results if the control writes nothing.
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        nStartChar = static_cast<int>(s);
        nEndChar = static_cast<int>(e);
    }
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        // With nothing selected the text is inserted at the caret. Unless bCanUndo is TRUE, the
        // user cannot take the replacement back.
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // The limit holds for what the user types or pastes. It neither cuts text already present nor
    // stops longer text set by the program. Zero stands for the control's largest limit, not for
    // "no characters".
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, nChars); }
    void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
    // The result tells whether the change succeeded, not what the earlier read-only state was.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    // The control sets this flag itself when the user edits. Clear it after loading or saving so
    // that GetModify reports only later changes.
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    // Deletes the current selection only. To empty the control, select everything first with
    // SetSel(0, -1).
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    // A plain edit control keeps one level of undo, so a second call in a row reverses the first
    // one.
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    KOVA_CONTROL_CREATE("LISTBOX")
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // Returns the index where the item really landed, which in a list with LBS_SORT need not be
    // the end. Use that index for a following SetItemData. LB_ERR (-1) and LB_ERRSPACE (-2) report
    // failure.
    int AddString(LPCSTR lpszItem) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    // Places the item exactly at nIndex, even in a list with LBS_SORT, so it can break the sorted
    // order. An index of -1 appends.
    int InsertString(int nIndex, LPCSTR lpszItem)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Returns the number of items left, or LB_ERR for a bad index. Later items move down by one,
    // so delete several from the highest index to the lowest: removing 2 first turns the old item
    // 5 into item 4.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Meant for single-selection lists, where LB_ERR (-1) means nothing is selected. In a
    // multiple-selection list it reports the item with the focus, so use GetSelItems there.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // An index of -1 clears the selection and still returns LB_ERR, so that result is no failure
    // in this case. The parent is not sent LBN_SELCHANGE.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, nSelect)); }
    int GetSel(int nIndex) const { return static_cast<int>(SendMessage(LB_GETSEL, nIndex)); }
    // For multiple-selection lists. This message takes the flag in wParam and the index in lParam,
    // the reverse of most list box messages. An index of -1 applies the flag to the whole list.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex)); }
    // Gives LB_ERR in a single-selection list, so check for a negative value before sizing the
    // array for GetSelItems.
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // rgIndex must have room for nMaxItems integers. The result is the number of indexes written,
    // or LB_ERR in a single-selection list.
    int GetSelItems(int nMaxItems, LPINT rgIndex) const
    {
        return static_cast<int>(SendMessage(LB_GETSELITEMS, nMaxItems, reinterpret_cast<LPARAM>(rgIndex)));
    }
    // The length leaves out the terminating null, so a buffer for the text needs one character
    // more.
    int GetTextLen(int nIndex) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, nIndex)); }
    void GetText(int nIndex, CString& rString) const;
    // Failure gives LB_ERR, which becomes all one bits after the cast and looks just like stored
    // data of -1. Make sure the index is valid if -1 can be real data.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, nIndex)); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, nIndex)); }
    // The search begins after nIndexStart and wraps round to the top, so -1 searches the list from
    // its first item. The whole string must match, but case is ignored.
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    int GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    int ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    // An owner-drawn list draws nothing with this empty body, so a derived class has to paint the
    // item, including its selection and focus look.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // An empty body leaves the size the system put in the structure. Override it when the rows
    // need another height.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A list box whose items the user drags to a new place (the system's drag list).
class CDragListBox : public CListBox {
    DECLARE_DYNAMIC(CDragListBox)
public:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Called by the drag-list notifications (points on the screen); the
    // defaults allow a drag that starts on an item, show where it would land
    // and move the item there.
    virtual BOOL BeginDrag(CPoint pt);
    virtual void CancelDrag(CPoint pt);
    // The result is a DL_ cursor code, such as DL_MOVECURSOR or DL_STOPCURSOR, telling the drag
    // list which cursor to show at this point.
    virtual UINT Dragging(CPoint pt);
    virtual void Dropped(int nSrcIndex, CPoint pt);
    // Shows the insertion marker before the item (-1 removes it); the default
    // is the system's arrow beside the list.
    virtual void DrawInsert(int nItem);
    // Takes screen coordinates and gives -1 when the point is on no item. Although const, the call
    // scrolls the list when bAutoScroll is TRUE and the point lies above or below it; pass FALSE
    // for a plain test.
    int ItemFromPt(CPoint pt, BOOL bAutoScroll = TRUE) const { return ::LBItemFromPt(m_hWnd, pt, bAutoScroll); }

protected:
    void PreSubclassWindow() override;
    // This is real state in the C++ object, unlike in the other wrappers. The object must
    // therefore be created as a CDragListBox; a general CWnd cast to this type has no such field.
    int m_nLast = -1;  // the item the marker was last drawn before, -1 for none
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    KOVA_CONTROL_CREATE("COMBOBOX")
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // With CBS_SORT the item goes to its sorted place, so keep the returned index for SetItemData.
    // CB_ERR (-1) and CB_ERRSPACE (-2) mean that nothing was added.
    int AddString(LPCSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    // Ignores CBS_SORT and puts the string at nIndex, or at the end for -1.
    int InsertString(int nIndex, LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Passing -1 removes the selection and clears the edit field; the CB_ERR returned then is
    // expected. No CBN_SELCHANGE follows, so a caller that relies on its handler must run that
    // code itself.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, nSelect)); }
    int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, nIndex)); }
    void GetLBText(int nIndex, CString& rString) const;
    // CB_ERR turns into all one bits here and cannot be told from stored data of -1, so the index
    // should be checked beforehand.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, nIndex)); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    // Matches the beginning of an item, ignoring case: "ab" finds "Abc". The search starts after
    // nStartAfter and wraps, and -1 covers the list from the top. Use FindStringExact when the
    // whole text has to match.
    int FindString(int nStartAfter, LPCSTR lpszString) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Finds by prefix as FindString does, then selects the item and copies it to the edit field.
    // When nothing matches it returns CB_ERR and leaves the selection alone.
    int SelectString(int nStartAfter, LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, nMaxChars)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
    // No pointers are passed, so both positions arrive packed in the result: start in the low
    // word, end in the high word. A selection from 2 up to 5 gives 0x00050002, and the character
    // at 5 is not part of it.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL SetEditSel(int nStartChar, int nEndChar)
    {
        // Both positions share one LPARAM, 16 bits each. SetEditSel(0, -1) packs to 0xFFFF0000 and
        // selects all the text, since an end of 0xFFFF is read as -1.
        return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
    }
};

// The extended combo box is a window of its own that holds an ordinary combo box as a child. Items
// with images go through the CBEM_ messages here, which use a COMBOBOXEXITEMA in place of a bare
// string.
class CComboBoxEx : public CComboBox {
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    KOVA_CONTROL_CREATE(WC_COMBOBOXEXA)
    int InsertItem(const COMBOBOXEXITEMA* pCBItem)
    {
        // The item's mask says which fields count, and its iItem gives the place, with -1 for the
        // end. The result is the new index or -1.
        return static_cast<int>(SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pCBItem)));
    }
    // Returns the number of items that remain, not a success flag, so removing the last one gives
    // 0.
    int DeleteItem(int iIndex) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, iIndex)); }
    BOOL GetItem(COMBOBOXEXITEMA* pCBItem) { return static_cast<BOOL>(SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(pCBItem))); }
    BOOL SetItem(const COMBOBOXEXITEMA* pCBItem)
    {
        return static_cast<BOOL>(SendMessage(CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(pCBItem)));
    }
    CImageList* SetImageList(CImageList* pImageList);
    // An edit control exists only in the styles that allow typing; a drop-down list has none. The
    // static_cast does no check and relies on CEdit adding no fields to CWnd.
    CEdit* GetEditCtrl() const { return static_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL)))); }
    // Gives the inner combo box, whose handle differs from this object's m_hWnd. Use it for work
    // that must reach the child window itself.
    CComboBox* GetComboBoxCtrl() const
    {
        return static_cast<CComboBox*>(FromHandle(reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL))));
    }
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    KOVA_CONTROL_CREATE(WC_HEADERA)
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // The caller sets the structure's mask to pick the fields. To read text it must also supply a
    // buffer and its size in pszText and cchTextMax.
    BOOL GetItem(int nPos, HDITEMA* pHeaderItem) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL SetItem(int nPos, HDITEMA* pHeaderItem)
    {
        return static_cast<BOOL>(SendMessage(HDM_SETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    // A position at or past the item count appends. Returns the new index, or -1 on failure.
    int InsertItem(int nPos, HDITEMA* phdi) { return static_cast<int>(SendMessage(HDM_INSERTITEMA, nPos, reinterpret_cast<LPARAM>(phdi))); }
    BOOL DeleteItem(int nPos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, nPos)); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    CImageList* SetImageList(CImageList* pImageList);
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    KOVA_CONTROL_CREATE(WC_LISTVIEWA)
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // In a list with LVS_OWNERDATA this sets how many items the control believes it has. In an
    // ordinary list it only reserves memory and adds no items.
    BOOL SetItemCount(int nItems) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, nItems)); }
    // Here iSubItem must be 0, since other columns are filled afterwards with SetItem or
    // SetItemText. In a sorted list the returned index can differ from the requested iItem, so use
    // the result for later calls.
    int InsertItem(const LVITEMA* pItem) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    // Items after this one move down by one, so a loop that deletes several should run from the
    // highest index to the lowest.
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, nItem)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The mask, iItem and iSubItem must be filled in first, and text needs a buffer with its size.
    // The control may point pszText at another buffer, so read the text through the structure
    // afterwards.
    BOOL GetItem(LVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEMA* pItem) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    // Only the bits named in nMask can come back set, so a single-bit test needs no further
    // masking.
    UINT GetItemState(int nItem, UINT nMask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, nItem, nMask));
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // The search starts after nItem, which is itself left out, so begin with -1 to include item 0.
    // To walk the selection, pass LVNI_SELECTED and feed each result back in until -1 appears.
    int GetNextItem(int nItem, int nFlags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0))); }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int InsertColumn(int nCol, const LVCOLUMNA* pColumn)
    {
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, nCol)); }
    BOOL GetColumn(int nCol, LVCOLUMNA* pColumn) const
    {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    BOOL SetColumn(int nCol, const LVCOLUMNA* pColumn)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    int GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, nCol)); }
    // The width travels in the low word, so the special negative values fit too: LVSCW_AUTOSIZE
    // (-1) is sent as 0xFFFF.
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0))); }
    // The header belongs to the list view, so the caller must not destroy it. Its columns are
    // those of the report view.
    CHeaderCtrl* GetHeaderCtrl() const
    {
        return static_cast<CHeaderCtrl*>(FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int nItem, int nSubItem, int nArea, CRect& ref) const;
    // The point in the structure must be in client coordinates of the list. The control fills in
    // the flags and item, and the result is the item's index or -1.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const
    {
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    // Also fills in iSubItem, which the ordinary hit test leaves out; that tells which column of a
    // report row was hit.
    int SubItemHitTest(LVHITTESTINFO* pInfo) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo))); }
    // With bPartialOK TRUE an item that shows only in part is left where it is. FALSE scrolls
    // until it can be seen whole.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, nItem, bPartialOK)); }
    // Only marks the range, both ends included, for repainting. The drawing happens at the next
    // WM_PAINT, or at once after UpdateWindow.
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, nFirst, nLast)); }
    BOOL Update(int nItem) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, nItem)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    // Counts rows that fit completely in list or report view. In the icon views the control
    // answers with its total item count instead.
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL Scroll(CSize size);
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
    {
        // The comparison function receives the item data of two items, not their indexes, and
        // dwData as its third argument. Items therefore need distinct, meaningful data before
        // sorting. Indexes kept from earlier are stale afterwards.
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
    }
    // The list needs the focus and the LVS_EDITLABELS style. The edit control lives only while the
    // label is edited, so do not keep the pointer beyond that.
    CEdit* EditLabel(int nItem) { return static_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, nItem)))); }
    CEdit* GetEditControl() const { return static_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)))); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // A mask of 0 in wParam replaces the whole set of extended styles. If grid lines (0x01) are
    // on, passing full-row select (0x20) turns them off; pass GetExtendedStyle() | 0x20 to get
    // 0x21. The former set is returned.
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle)); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetBkColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, cr)); }
    BOOL SetTextColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, cr)); }
    BOOL SetTextBkColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, cr)); }
    CImageList* GetImageList(int nImageList) const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, nImageList)));
    }
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};

// Items are named by HTREEITEM handles rather than indexes, so inserting, sorting or deleting
// other items does not change them. A handle is dead once its item, or an ancestor of it, has been
// deleted.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    KOVA_CONTROL_CREATE(WC_TREEVIEWA)
    HTREEITEM InsertItem(LPTVINSERTSTRUCTA lpInsertStruct)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
    }
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Deletes the whole branch below the item as well. Memory referred to by item data is not
    // released by the control; the parent can do that when TVN_DELETEITEM arrives for an item.
    BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
    // TVI_ROOT stands for the invisible root above the top-level items, so deleting it empties the
    // tree through the same message.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    BOOL GetItem(TVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(TVITEMA* pItem) { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // The navigation helpers below all come through here, differing only in the TVGN_ code. A null
    // result ends a walk: take GetChildItem, then GetNextSiblingItem until null, to visit the
    // direct children.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // The root, caret, drop-target and first-visible queries concern the tree as a whole, so they
    // pass a null item.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // "Visible" here means not hidden under a collapsed parent, so the result may lie outside the
    // scrolled area. The starting item must be visible itself.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    BOOL Select(HTREEITEM hItem, UINT nCode)
    {
        return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // Null clears the selection. The parent gets the selection-change notifications as it does for
    // a click, so a handler that calls this must be ready to be entered again.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    // Moves only the drop highlight and leaves the real selection alone. Pass null when the drag
    // ends, or the last target stays highlighted.
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    // The parent hears of expansion by this message only the first time, until TVIS_EXPANDEDONCE
    // is cleared. Code that fills branches on TVN_ITEMEXPANDING must not expect it on each call;
    // TVE_COLLAPSE with TVE_COLLAPSERESET clears the flag and removes the children.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem))); }
    // Expands collapsed parents if needed. Zero does not mean failure, because it is also the
    // answer when a parent was expanded or nothing had to scroll.
    BOOL EnsureVisible(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem))); }
    // Sorts the direct children of hItem by their text. Deeper levels keep their order and need
    // calls of their own.
    BOOL SortChildren(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem))); }
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    // The structure takes the point in client coordinates. An item can be returned for a hit
    // beside its label, so look at the flags, for instance TVHT_ONITEM, before acting on it.
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // The temporary edit control is destroyed when editing ends, and the tree must have the focus
    // beforehand. Use the pointer at once and do not store it.
    CEdit* EditLabel(HTREEITEM hItem)
    {
        return static_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(hItem)))));
    }
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(UINT nImageList) const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, nImageList)));
    }
    CImageList* CreateDragImage(HTREEITEM hItem);
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    KOVA_CONTROL_CREATE(WC_TABCONTROLA)
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    LONG InsertItem(int nItem, TCITEMA* pTabCtrlItem)
    {
        return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, nItem, reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    LONG InsertItem(int nItem, LPCSTR lpszItem, int nImage = -1);
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, nItem)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    BOOL GetItem(int nItem, TCITEMA* pTabCtrlItem) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMA, nItem, reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL SetItem(int nItem, TCITEMA* pTabCtrlItem)
    {
        return static_cast<BOOL>(SendMessage(TCM_SETITEMA, nItem, reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Returns the tab selected before, or -1. Neither TCN_SELCHANGING nor TCN_SELCHANGE is sent,
    // so the caller has to switch the visible page itself.
    int SetCurSel(int nItem) { return static_cast<int>(SendMessage(TCM_SETCURSEL, nItem)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)));
    }
    // Changes the rectangle in place. FALSE turns the tab control's window rectangle into the area
    // left for a page; TRUE goes from a wanted page area to the window size needed around it.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, reinterpret_cast<LPARAM>(lpRect)); }
    int HitTest(TCHITTESTINFO* pHitTestInfo) const
    {
        return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST))); }
    CToolTipCtrl* GetToolTips() const;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    KOVA_CONTROL_CREATE(PROGRESS_CLASSA)
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    // Uses a full message parameter for each bound, whereas SetRange packs both into 16-bit words.
    // A range such as 0 to 100000 needs this form.
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, nLower, nUpper); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    // This and OffsetPos return the position before the change, not the new one.
    int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, nPos)); }
    int OffsetPos(int nPos) { return static_cast<int>(SendMessage(PBM_DELTAPOS, nPos)); }
    int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, nStep)); }
    // Moves by the amount given to SetStep, which is 10 if never set. With a range of 0 to 100,
    // ten calls from 0 fill the bar, and a further one starts again from the beginning.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    KOVA_CONTROL_CREATE(TRACKBAR_CLASSA)
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        // Sending the bounds as two messages gives each a full integer, while TBM_SETRANGE would
        // pack both into 16 bits. The first passes FALSE so that the half-changed range is not
        // drawn; only the second obeys bRedraw.
        SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
        SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
    }
    void GetRange(int& nMin, int& nMax) const
    {
        nMin = static_cast<int>(SendMessage(TBM_GETRANGEMIN));
        nMax = static_cast<int>(SendMessage(TBM_GETRANGEMAX));
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // TRUE redraws the thumb at its new place. The parent gets no scroll message for a move made
    // this way.
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
    // The size goes in lParam, and the result is the previous one. The page size is the step for
    // Page Up, Page Down and clicks in the channel; SetLineSize governs the arrow keys.
    int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
    int SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
    // Takes effect only with the TBS_AUTOTICKS style. On a range of 0 to 100 a frequency of 10
    // puts a mark at every tenth position.
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, nFreq); }
    void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw); }
    void GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
    void GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    KOVA_CONTROL_CREATE(UPDOWN_CLASSA)
    void SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
    // This message takes the lower bound first, whereas UDM_SETRANGE wants the upper bound in the
    // low word; that is why SetRange swaps its arguments when packing. SetRange(0, 100) sends 100
    // low and 0 high. With a lower bound greater than the upper, the arrows work in reverse.
    void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, nLower, nUpper); }
    int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
    // Only 16 bits of the position are sent, which suits the range of SetRange. The control brings
    // a value outside its range to the nearest bound.
    int SetPos(int nPos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
    // Returns the former buddy. The spin control takes text and position from the buddy only if
    // its own styles, such as UDS_SETBUDDYINT and UDS_ALIGNRIGHT, ask for it.
    CWnd* SetBuddy(CWnd* pWndBuddy)
    {
        return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy->GetSafeHwnd()))));
    }
    CWnd* GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
};

class CAnimateCtrl : public CWnd {
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    KOVA_CONTROL_CREATE(ANIMATE_CLASSA)
    BOOL Open(LPCSTR lpszFileName) { return static_cast<BOOL>(SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(lpszFileName))); }
    // The ID travels in the place of the file name, as MAKEINTRESOURCE would put it, so it must
    // fit in 16 bits. With wParam left at 0 the control looks for the AVI resource in the module
    // it was created with.
    BOOL Open(UINT nID) { return static_cast<BOOL>(SendMessage(ACM_OPENA, 0, static_cast<LPARAM>(nID))); }
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep)
    {
        // The frames share one LPARAM, 16 bits each. Play(0, -1, -1) packs to 0xFFFF0000: from the
        // first frame to the last, repeated until Stop.
        return static_cast<BOOL>(SendMessage(ACM_PLAY, nRep, MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }
    // Opening with a null name is how the control is told to drop its current clip, so no separate
    // close message exists.
    BOOL Close() { return static_cast<BOOL>(SendMessage(ACM_OPENA)); }
};

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    KOVA_CONTROL_CREATE(DATETIMEPICK_CLASSA)
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const
    {
        // The result is a GDT_ code and not a BOOL: GDT_VALID is 0, and GDT_NONE (1) means the
        // user cleared the check box of a DTS_SHOWNONE control. Use the time only when the code is
        // GDT_VALID.
        return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
    }
    BOOL SetTime(const SYSTEMTIME* pTimeNew)
    {
        // A null pointer selects GDT_NONE, which clears the date and needs the DTS_SHOWNONE style.
        // Otherwise GDT_VALID tells the control to read the structure.
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
    }
    // A null format returns the control to the default format of its style.
    BOOL SetFormat(LPCSTR pstrFormat) { return static_cast<BOOL>(SendMessage(DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(pstrFormat))); }
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // The default text is a marker, not a string: the tooltip then asks for the text with a
    // notification each time it needs it, so the tip can change with the program's state.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
    // Needed for tools whose windows are not subclassed by the tooltip. The mouse messages have to
    // pass through here before they are dispatched, or the tip never learns where the mouse is.
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    // Sets all three delays in proportion from one value: 500 gives 500 ms before the first tip,
    // 100 ms when moving on to another tool and 5000 ms on the screen.
    void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
    // Despite its name, dwDuration is the TTDT_ code that picks which delay to set, and iTime is
    // the time in milliseconds. The time shares the LPARAM's low word, so keep it within a
    // positive 16-bit value.
    void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
    // Setting a width also turns on multi-line tips, with line breaks in the text obeyed. The
    // value -1 removes the limit, and the old width is returned.
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }

private:
    // A tool is known by its window and ID together, so adding, changing and removing it must use
    // the same pair.
    void FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// Two ways of naming a button are mixed here. Enabling, checking, hiding and the state calls take
// the command ID, while inserting, deleting, GetButton and GetItemRect take a position.
// CommandToIndex leads from the first to the second.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Tells the control which version of TBBUTTON the program was built with. It must be sent
    // before any bitmap or button is added, as the control uses the size to step through the
    // array.
    void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, nSize); }
    BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    // Set the image size before adding bitmaps; the control cuts the strip into images of this
    // size. Width goes in the low word and height in the high word.
    BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    int AddBitmap(int nNumButtons, UINT nBitmapID);
    int AddBitmap(int nNumButtons, HBITMAP hBitmap);
    // lpButtons must point to at least nNumButtons structures laid out one after another.
    BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons)
    {
        return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSA, nNumButtons, reinterpret_cast<LPARAM>(lpButtons)));
    }
    BOOL InsertButton(int nIndex, LPTBBUTTON lpButton)
    {
        return static_cast<BOOL>(SendMessage(TB_INSERTBUTTONA, nIndex, reinterpret_cast<LPARAM>(lpButton)));
    }
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, nIndex)); }
    int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(lpButton)));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    // Only the low word of the flag reaches the control, here and in the three calls below. Pass
    // TRUE or FALSE and not a masked bit: 0x10000 would arrive as 0 and disable the button.
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0))); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0))); }
    BOOL PressButton(int nID, BOOL bPress = TRUE) { return static_cast<BOOL>(SendMessage(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0))); }
    BOOL HideButton(int nID, BOOL bHide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0))); }
    BOOL IsButtonEnabled(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, nID)); }
    BOOL IsButtonChecked(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, nID)); }
    int GetState(int nID) const { return static_cast<int>(SendMessage(TB_GETSTATE, nID)); }
    // Replaces the whole state. Passing TBSTATE_CHECKED (1) alone drops TBSTATE_ENABLED (4) and
    // greys the button, so pass 1 | 4 = 5 or start from GetState.
    BOOL SetState(int nID, UINT nState) { return static_cast<BOOL>(SendMessage(TB_SETSTATE, nID, MAKELPARAM(nState, 0))); }
    // Returns -1 when no button has the command, so check the result before using it as a
    // position.
    int CommandToIndex(UINT nID) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nID)); }
    // Call it after changing the button or bitmap size or adding strings, so that the bar fits its
    // new contents.
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
    CSize GetMaxSize() const;
    // Packs the width in the low word and the height in the high word: 0x00160018 is 24 wide and
    // 22 high.
    DWORD GetButtonSize() const { return static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)); }
    // With wParam 0 the new value replaces every extended style, so combine it with the ones to be
    // kept. The earlier set is returned.
    DWORD SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, dwExStyle)); }
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* SetHotImageList(CImageList* pImageList);
    CImageList* SetDisabledImageList(CImageList* pImageList);
    CToolTipCtrl* GetToolTips() const;
    // A negative result means the point is on a separator or on no button, so test for >= 0 and
    // not only for -1.
    int HitTest(LPPOINT ppt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(ppt))); }
};

class CReBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CReBarCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    UINT GetBandCount() const { return static_cast<UINT>(SendMessage(RB_GETBANDCOUNT)); }
    // An index of -1 adds the band at the end. The caller fills in cbSize and the fMask bits
    // first, since the control reads only the fields they name.
    BOOL InsertBand(UINT uIndex, REBARBANDINFOA* prbbi)
    {
        return static_cast<BOOL>(SendMessage(RB_INSERTBANDA, uIndex, reinterpret_cast<LPARAM>(prbbi)));
    }
    BOOL DeleteBand(UINT uBand) { return static_cast<BOOL>(SendMessage(RB_DELETEBAND, uBand)); }
    // Set cbSize and fMask before the call, and supply a buffer and its length when asking for the
    // text.
    BOOL GetBandInfo(UINT uBand, REBARBANDINFOA* prbbi) const
    {
        return static_cast<BOOL>(SendMessage(RB_GETBANDINFOA, uBand, reinterpret_cast<LPARAM>(prbbi)));
    }
    BOOL SetBandInfo(UINT uBand, REBARBANDINFOA* prbbi)
    {
        return static_cast<BOOL>(SendMessage(RB_SETBANDINFOA, uBand, reinterpret_cast<LPARAM>(prbbi)));
    }
    UINT GetBarHeight() const { return static_cast<UINT>(SendMessage(RB_GETBARHEIGHT)); }
    UINT GetRowCount() const { return static_cast<UINT>(SendMessage(RB_GETROWCOUNT)); }
    void GetBandBorders(UINT uBand, LPRECT prc) const { SendMessage(RB_GETBANDBORDERS, uBand, reinterpret_cast<LPARAM>(prc)); }
    // lParam stays 0, so the band grows as far as it can and not just to its ideal width.
    void MaximizeBand(UINT uBand) { SendMessage(RB_MAXIMIZEBAND, uBand); }
    void MinimizeBand(UINT uBand) { SendMessage(RB_MINIMIZEBAND, uBand); }
    BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return static_cast<BOOL>(SendMessage(RB_SHOWBAND, uBand, fShow)); }
    // The user can drag bands into another order, so an index kept from earlier may point to a
    // different band. Store the band ID and look up the index just before use; -1 means there is
    // no such band.
    int IDToIndex(UINT uBandID) const { return static_cast<int>(SendMessage(RB_IDTOINDEX, uBandID)); }
};

// Here the scroll bar is the window itself, so SB_CTL goes with its own handle. SB_HORZ and
// SB_VERT would mean the bars on the edge of a window.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    KOVA_CONTROL_CREATE("SCROLLBAR")
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. The owner gets no scroll message, so it must move its content
    // itself.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
};
