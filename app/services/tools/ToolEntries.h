// The disc and media tools own the format dialogs and the CD drive records;
// the application reaches them through this table, which tools/ fills at
// start-up. An entry left empty answers as the comment says; tests install
// fakes.
#pragma once

#include <windows.h>

class CDialog;
class CWizardDlg;
class CWnd;
class MediaFileInfo;
class CPlayListView;
class CStringArray;
class CString;

struct KovaToolEntries {
    // The output-format dialog (153) on the record: IDOK or IDCANCEL. Empty:
    // IDCANCEL.
    INT_PTR (*RunOutputFormatDialog)(CWnd* parent, MediaFileInfo* format);
    // The MP3 format sheet on the record, without an Apply button: IDOK or
    // IDCANCEL. Empty: IDCANCEL.
    INT_PTR (*RunMp3FormatSheet)(CWnd* parent, MediaFileInfo* format);
    // True when the path's drive is a CD-ROM drive; the drive ("X:") goes to
    // root. Empty: the drive type through KovaGetDriveType.
    bool (*IsCdDrive)(const char* path, char* root, size_t rootSize);

    // The CD/DVD menu's dialogs, modal on the parent: the dialog's result.
    // Empty: the menu's command stays disabled.
    INT_PTR (*RunCdInfoDialog)(CWnd* parent);
    INT_PTR (*RunRipDialog)(CWnd* parent);
    INT_PTR (*RunCopyDiscDialog)(CWnd* parent);
    INT_PTR (*RunDiscImageDialog)(CWnd* parent);
    INT_PTR (*RunBlankDialog)(CWnd* parent);
    // The Make ISO dialog on the folder, making the image file. The burn
    // dialog for a music (0), data (1) or MP3 CD (2): the folder is a data
    // CD's content, the list view (the Burning list) the others': its rows
    // whose paths are in only, or every row when only is null.
    INT_PTR (*RunMakeIsoDialog)(CWnd* parent, const char* folder, const char* image);
    INT_PTR (*RunBurnDialog)(CWnd* parent, int type, const char* folder, CPlayListView* list,
                             const CStringArray* only);
    // 1 when the engine answers and a usable writer is known, 0 when none is;
    // -1 when the engine could not be started, which the tools have said
    // already. Empty: 0.
    int (*HasCdWriter)();
    // The drive's ("X:") tray: 1 while the program left it open; opening or
    // closing it through the engine (0, or -1). Empty: closed; -1.
    int (*IsCdTrayOpen)(const char* drive);
    int (*SetCdTray)(const char* drive, int open);

    // The conversion progress page for a wizard, with its show-source,
    // show-target and one-file flags; its template id goes to templateId. The
    // caller deletes the page. Empty: no page (a one-file conversion fails).
    CDialog* (*NewConvertProgressPage)(int showSource, int showTarget, int oneFile, UINT* templateId);
    // After the wizard: whether the page saw its batch end.
    bool (*IsConvertPageDone)(CDialog* page);
    // Once the main window exists: the engine client and the device list for
    // it. At exit, after the engine was told to end: both freed. Empty: the
    // program runs without disc tools.
    void (*StartDiscTools)(CWnd* mainWindow);
    void (*EndDiscTools)();
    // A page of the conversion wizards for the wizard that hosts it: the
    // convert page (148), the file-list page (154), the extract page (151) or
    // the merge page (150), by template id. The caller deletes the page.
    // Empty, or null for a template: the command that needs it stays disabled.
    CDialog* (*NewWizardPage)(UINT templateId, CWizardDlg* wizard);
    // The recorder dialog, modal on the parent. Empty: "&Record ..." stays
    // disabled.
    INT_PTR (*RunRecorderDialog)(CWnd* parent);
    // The compress dialog, or with uncompress the uncompress dialog, captioned
    // with the (translated) caption; the files are the job list's sources.
    // Empty: "Compre&ss ..." stays disabled.
    INT_PTR (*RunCompressDialog)(CWnd* parent, int uncompress, const char* caption);
    // A disc arrived in the drive ("X:"; arrived 1) or left it (0): its
    // titles looked up or forgotten, the tray's state recorded.
    void (*DiscChanged)(const char* drive, int arrived);
};

// The one table of the process.
KovaToolEntries& KovaTools();

// What the shell lends the tools, filled when the main window is made: the
// tools reach the main window's lists through it, never through the window.
// An entry left empty does nothing, as without a main window.
struct KovaShellEntries {
    // The Playing list shows the main player's items again, after a tool
    // changed them behind its back.
    void (*ReloadPlayingList)();
    // The texts of a row of a list the shell handed to a tool (the Burning
    // list RunBurnDialog gets); false past the last row or without a window.
    bool (*ReadListRow)(CPlayListView* list, int row, CString& path, CString& title, CString& artist, CString& time);
};

// The one table of the process.
KovaShellEntries& KovaShell();

// GetDriveType through a seam, so that a test can have a CD-ROM drive.
UINT KovaGetDriveType(const char* root);
typedef UINT (*KovaDriveTypeHandler)(const char* root);
// Installs a handler (null restores GetDriveType); returns the previous one.
KovaDriveTypeHandler KovaSetDriveTypeHandler(KovaDriveTypeHandler handler);
// The drive letters worth asking KovaGetDriveType about (bit 0 A:, bit 25
// Z:): the system's drives, or every letter while a handler answers.
DWORD KovaGetLogicalDrives();

// The CD-ROM test the application uses: the table's entry, or the drive type.
bool KovaIsCdDrive(const char* path, char* root = nullptr, size_t rootSize = 0);
