// The application's file dialogs: the open and save dialogs over the type
// table's filters, the names the last one gave, and the choice of an output
// format that a chosen name's type asks for. The shell owns one (KovaAppServices)
// and lends it to the tools as their file-dialog service (KovaFileDialogs()).
#pragma once

#include "hub/AppServices.h"

#include <string>
#include <vector>

class COutputFileDialog;

class KovaFileChooser final : public KovaFileDialogService {
public:
    KovaFileChooser() = default;
    KovaFileChooser(const KovaFileChooser&) = delete;
    KovaFileChooser& operator=(const KovaFileChooser&) = delete;

    BOOL DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath, LPCSTR defaultExt,
                      MediaFileInfo* format) override;
    // The explorer's open and save of several files (mode 1: save). The
    // buffer holds the caption on entry and receives the first name (up to
    // bufferSize); every name goes to the results.
    INT_PTR DoOpenFilesDialog(CWnd* owner, int kindMask, int mode, DWORD flags, LPSTR buffer, int bufferSize,
                              LPCSTR initialPath, LPCSTR defaultExt);
    const CStringArray& Results() override { return m_results; }
    const std::vector<std::wstring>& WideResults() override { return m_wideResults; }
    int ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext) override;

private:
    // Every chosen path into the results, and the first one's folder as the
    // next initial folder.
    void TakeResults(const COutputFileDialog& dialog);

    CStringArray m_results;
    // The same names as the file system spells them (see COutputFileDialog::WidePathOf).
    std::vector<std::wstring> m_wideResults;
};
