// COutputFileDialog: the file dialog of the application. An open dialog takes
// several existing files; a save dialog prompts before it overwrites and
// carries the "&Option" button (dialog 224), which chooses the output format
// of the record it was given for the type of the filter selected.
#pragma once

#include "KovaFx.h"

#include <string>

class MediaFileInfo;

class COutputFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(COutputFileDialog)
public:
    COutputFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, CWnd* pParentWnd);

    CString m_strCaption;
    MediaFileInfo* m_pFormat = nullptr;  // not owned; null hides "&Option"
    BOOL m_bShowOption;
    CString m_strSelectedExt;  // the extension of the selected filter

    // A chosen path as the file system spells it. The dialog gives its names
    // in the ANSI code page, which puts "?" for every character it has no
    // form for (a wildcard, which names other files or none); the folder the
    // dialog was in when the choice was made and the name typed are kept
    // wide, and stand for the path they are the ANSI form of. A path they do
    // not give back comes as the dialog gave it.
    std::wstring WidePathOf(const CString& path) const;

protected:
    BOOL OnInitDialog() override;
    void OnInitDone() override;
    void OnTypeChange() override;
    afx_msg void OnOption();
    DECLARE_MESSAGE_MAP()

private:
    void TakeSelectedExt();
    // The choice, wide, as it is made.
    BOOL OnFileNameOK() override;
    std::wstring m_folderWide;
    std::wstring m_typedWide;
};
