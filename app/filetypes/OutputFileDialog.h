// COutputFileDialog: the file dialog of the application. An open dialog takes
// several existing files; a save dialog prompts before it overwrites and
// carries the "&Option" button (dialog 224), which chooses the output format
// of the record it was given for the type of the filter selected.
#pragma once

#include "KovaFx.h"

class MediaFileInfo;

class COutputFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(COutputFileDialog)
public:
    COutputFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, CWnd* pParentWnd);

    CString m_strCaption;
    MediaFileInfo* m_pFormat = nullptr;  // not owned; null hides "&Option"
    BOOL m_bShowOption;
    CString m_strSelectedExt;  // the extension of the selected filter

protected:
    BOOL OnInitDialog() override;
    void OnInitDone() override;
    void OnTypeChange() override;
    afx_msg void OnOption();
    DECLARE_MESSAGE_MAP()

private:
    void TakeSelectedExt();
};
