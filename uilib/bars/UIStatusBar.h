// CUIStatusBar: the frame's status bar. Its panes are a list of records (id,
// style, shown, icons); only shown panes become indicators, and the shown
// flags are written to "Settings\StatusBar" as Pane0, Pane1, ... Panes are
// owner-drawn with their icons before the text. One pane can show a text
// scrolling through it on a 200 ms timer, and the first pane is lent to the
// frame's menu prompts while a menu is open (menu mode).
// CProgressBar: a progress control that keeps itself over one pane.
#pragma once

#include "KovaFx.h"
#include "bars/StatusBar.h"

#include <string>

class CStatusBarPane : public CObject {
    DECLARE_SERIAL(CStatusBarPane)
public:
    CStatusBarPane() = default;
    CStatusBarPane(UINT id, UINT style, BOOL shown) : m_nID(id), m_nStyle(style), m_bActive(shown) {}
    // Three 32-bit values: id, style, shown.
    void Serialize(CArchive& ar) override;

    UINT m_nID = 0;
    UINT m_nStyle = 0;
    BOOL m_bActive = FALSE;
    CArray<int, int> m_iconList;  // indexes into the bar's pane icons, left to right
    // The pane's text as given wide; shown while the pane's ANSI text is its
    // ANSI form (a name the code page cannot hold shows as itself).
    std::wstring m_wideText;
};

class CUIStatusBar : public CStatusBar {
    DECLARE_DYNCREATE(CUIStatusBar)
public:
    CUIStatusBar();
    ~CUIStatusBar() override;

    void Serialize(CArchive& ar) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    void AddPane(UINT id, int shown);
    BOOL UpdatePanes(bool save);
    void SavePanes();
    // id 0 is the first pane; a pane that is not shown is left alone.
    void SetPaneText(UINT id, const char* text, bool update);
    // The same for a text the ANSI code page may not hold.
    void SetPaneTextWide(UINT id, const std::wstring& text, bool update);
    // The text the pane draws (id 0: the first pane).
    std::wstring GetPaneTextWide(UINT id) const;
    void SetScrollPane(UINT id) { m_nScrollPane = id; }
    void SetScrollingText(const CString& text);
    // The same for a text the ANSI code page may not hold (a song's name):
    // the pane scrolls it wide; m_strScrollText keeps its ANSI form.
    void SetScrollingText(const std::wstring& text);
    void StartScrolling();
    void StopScrolling();

    // Menu mode: the frame calls these when a popup opens and when the menu
    // closes; the first pane stretches over the bar meanwhile.
    void OnMenuPopup();
    void OnMenuClosed();

    CStatusBarPane* GetPane(UINT id) const;
    CImageList* GetPaneIcons() { return m_pPaneIcons; }

    UINT m_nScrollPane = 0;
    CString m_strScrollText;
    std::wstring m_wideScrollText;  // empty while the scrolling text is ANSI
    int m_nVisibleChars = 0;
    UINT m_nSavedFirstID = 0;
    UINT m_nFirstPaneStyle = SBPS_STRETCH;
    int m_nSavedFirstWidth = -1;
    BOOL m_bMenuSelect = FALSE;
    CObArray m_panes;  // of CStatusBarPane, owned
    CImageList* m_pPaneIcons = nullptr;
    CMapPtrToPtr m_map;  // kept for derived bars; the library does not fill it

    // The scrolling position, one for every bar of the process.
    static UINT s_nScrollPos;
    // The code page whose lead bytes the scrolling text respects (tests set it).
    static UINT s_nCodePage;

protected:
    int PaneIndex(UINT id) const;  // -1 when the pane is not shown
    // How many characters of a text this wide over this many fill the
    // scrolling pane; 0 when the text has no width.
    int ScrollPaneChars(int extent, int length);
    UINT FirstPaneID() const;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnSetPaneTextWide(WPARAM wParam, LPARAM lParam);
};

class CProgressBar : public CProgressCtrl {
    DECLARE_DYNCREATE(CProgressBar)
public:
    CStatusBar* m_pStatusBar = nullptr;
    int m_nPane = -1;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
};

// The text a scrolling pane shows at position pos: text[pos..] then
// text[..pos), with pos moved off the trail byte of a double-byte
// character. Returns the next position.
UINT ScrollTextAt(const CString& text, UINT pos, UINT codePage, CString& shown);
// The same for a wide text: pos moves off the second half of a surrogate pair.
UINT ScrollWideTextAt(const std::wstring& text, UINT pos, std::wstring& shown);
