// The credits: a built-in table of styled lines scrolling up on black, one
// pixel every 40 ms. The last character of a line is its style: LF a title,
// TAB a section heading, CR a sub-heading, FF a normal line, BS a picture
// (the rest names a bitmap resource); an empty line is spacing.
#pragma once

#include "KovaFx.h"

class CCreditsDlg : public CDialog {
public:
    enum { IDD = 205 };
    enum { kTimer = 150, kTimerMs = 40 };
    explicit CCreditsDlg(CWnd* parent = nullptr);
    ~CCreditsDlg() override;

    // The table, ended by "END", and its number of lines before that.
    static const char* const kLines[];
    int m_nLines = 0;

    CString m_strLine;
    int m_nNextLine = 0;
    int m_nTicks = 1;
    int m_nLineHeight = 15;
    int m_nRisen = 0;
    // The scrolling area in the dialog's client coordinates.
    CRect m_area;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void StartNextLine();
    // One pixel up: the picture of the area moves, the new bottom row is
    // black, the current line is drawn at its new height.
    void Scroll();
    void DrawLine(HDC dc);

    // The area's picture, kept so that a repaint shows what has scrolled by.
    HDC m_memory = nullptr;
    HBITMAP m_canvas = nullptr;
    HGDIOBJ m_oldCanvas = nullptr;
    HBITMAP m_picture = nullptr;
    CSize m_pictureSize;
    bool m_bPicture = false;
};
