// CFileDialog: the system's Open and Save As dialogs, explorer style, with a
// hook. The object is attached to the hook's child dialog (the child template
// when OFN_ENABLETEMPLATE names one), so its message map sees the template's
// controls and the CDN_ notifications arrive as the virtual handlers below;
// the system's dialog itself is GetParent().
//
// Names: a single selection comes back as one full path; a multiple one as
// the folder followed by the names ("folder\0name\0name\0\0").
// GetStartPosition/GetNextPathName walk both forms as full paths. The name
// buffer of a multiple selection is the dialog's own and grows with the
// selection, so no selection is ever cut short; when the caller gave a buffer
// of its own it receives the result too, if the whole result fits.
#pragma once

#include "core/Collections.h"
#include "dlg/Dialog.h"

#include <commdlg.h>

#include <vector>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: pairs of description and pattern separated by '|', ending in "||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // Callers may set flags, the title, the initial folder, a filter in the
    // system's NUL-separated form, and a child template before DoModal.
    OPENFILENAMEA m_ofn;
    BOOL m_bOpenFileDialog;

    // IDOK or IDCANCEL. A failure of the system dialog itself is told to the
    // user and returns IDCANCEL.
    INT_PTR DoModal() override;

    // The first (for a single selection the only) chosen path and its parts.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // TRUE refuses the chosen name and keeps the dialog open.
    virtual BOOL OnFileNameOK() { return FALSE; }
    virtual void OnInitDone() {}
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    virtual void OnTypeChange() {}

private:
    // The names as the dialog returned them, bounded by the buffer.
    const char* Names() const;
    size_t NamesCapacity() const;
    bool IsMultiple() const;
    void GrowForSelection(OPENFILENAMEA* pDialogOfn);

    std::vector<char> m_names;
    // Buffers the dialog may still point at until it has ended.
    std::vector<std::vector<char>> m_retired;
    std::vector<char> m_filter;
    CString m_strDefExt;
};
