// The Options sheet: three pages over the profile section Settings. Each page
// reads its values when it opens and writes them in its OK handler; changes
// the explorer must show set NeedRefresh, which the main frame acts on after
// the sheet (CMainFrame::OnOptions).
#pragma once

#include "KovaFx.h"

class COptionPropertySheet;

// "Explorer": the start folder, what the file list shows, the toolbar, the
// skin behind the lists.
class COptionPropertyPage1 : public CPropertyPage {
public:
    enum { IDD = 139 };
    explicit COptionPropertyPage1(COptionPropertySheet* sheet);
    ~COptionPropertyPage1() override;

    // The start folder: 0 the location of the last session, 1 the fixed
    // location. One value for the two buttons, which start-up reads as one
    // setting: both could show checked, and neither as start-up has it.
    int m_nStartFrom = 1;
    CString m_strFixed;
    int m_bShowPath = 1;
    int m_bShowMedia = 0;
    int m_bShowHidden = 1;
    int m_bLargeBar = 0;
    int m_bButtonText = 0;
    int m_bFlatButton = 1;
    CString m_strSkin;  // Skinno as read

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnLargeBar();
    afx_msg void OnBrowse();
    afx_msg void OnSkinChange();
    afx_msg void OnSkinDoubleClick();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPreview();
    void EnableButtonText();

    COptionPropertySheet* m_pSheet;
    CString m_strTitle;
    int m_bMediaAtOpen = 0;
    int m_bHiddenAtOpen = 1;
    HBITMAP m_hPreview = nullptr;
};

// "Player": the player window, the output device, CDDB and the layout.
class COptionPropertyPage2 : public CPropertyPage {
public:
    enum { IDD = 140 };
    explicit COptionPropertyPage2(COptionPropertySheet* sheet);

    int m_bOnTop = 1;
    int m_bOnTaskbar = 1;
    int m_bDirectSound = 0;
    int m_bWaveFile = 0;
    int m_bCddb = 1;
    CString m_strLayout;  // Datdir as read

    // The output unit the engine plays through: the wave file wins over
    // DirectSound, and without either the MCI device.
    static LPCSTR DefaultDevice(int directSound, int waveFile);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnLayoutDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    COptionPropertySheet* m_pSheet;
    CString m_strTitle;
};

// "Misc": the file types claimed, the association check at start-up, the
// language wizard.
class COptionPropertyPage3 : public CPropertyPage {
public:
    enum { IDD = 141 };
    explicit COptionPropertyPage3(COptionPropertySheet* sheet);

    int m_bClaimType = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnSelectAll();
    afx_msg void OnLanguage();
    DECLARE_MESSAGE_MAP()

private:
    COptionPropertySheet* m_pSheet;
    CString m_strTitle;
    CListCtrl m_types;
};

class COptionPropertySheet : public CPropertySheet {
public:
    explicit COptionPropertySheet(CWnd* parent = nullptr, UINT startPage = 0);

    COptionPropertyPage1 m_page1;
    COptionPropertyPage2 m_page2;
    COptionPropertyPage3 m_page3;

    BOOL OnInitDialog() override;
};
