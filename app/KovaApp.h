// CKovaApp: the one application object of Kova. It holds what every dialog
// and tool reaches through the application pointer: the results of the last file dialog, the
// transfer list of cut, copy and paste. The engine and its players are the
// player holder's (services/players/), which start-up fills. Its
// operations live beside their concern: convert/ (the converter the job
// list of services/jobs/ hands its batches to), filetypes/ (file dialogs and associations; the type table
// itself is the file-type service's, services/types/),
// helpers/ (paths, texts, shell file operations). What needs nothing of the
// object (the job records, the dialog, path and time helpers, the wizard) is
// in services/, which the tools take without it.
#pragma once

#include "app/UIApp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/PathHelpers.h"
#include "records/ConvertJob.h"
#include "types/FileTypeInfo.h"

// The section of the program's registry key its own settings live in.
inline constexpr char kSettings[] = "Settings";

class CListBox;
class CListCtrl;
class CComboBox;
class CMainFrame;

// What CKovaApp::GetPathInfo fills.
struct PathInfo {
    int reserved;
    int isFolder;
    int files;
    int folders;
    int lastWrite;  // seconds since 1970
    // Bytes; a size past the field's 4 GB stops at its largest value rather
    // than wrapping round to a small one.
    unsigned int size;
};

class CdEngineClient;
class CdDevices;
struct KovaAppServices;

// An entry of the skin or layout list: the title (file name without its
// extension), the file name and the full path.
struct SkinEntry {
    CString title;
    CString fileName;
    CString path;
};
typedef SkinEntry LayoutEntry;

class CKovaApp : public CUIApp {
    DECLARE_DYNAMIC(CKovaApp)
public:
    CKovaApp();
    ~CKovaApp() override;
    // The services this object owns and lends the tools (KovaAppServices.h);
    // the shell sets there what the tools read, as the engine and its players.
    KovaAppServices& Services();

    // ---- start-up and shutdown (startup/AppStartup.cpp)
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The main frame's file list or folder tree has the focus: the frame's
    // commands concern it. Panes of other windows are not the frame's.
    void SetFocusedPane(CWnd* pane) override;
    // The main player's repeat, shuffle and shown state, kept for the next start.
    void SavePlayerSettings();
    int LoadSkinList();
    int LoadLayoutList();
    int FindSkin(LPCSTR name) const;
    int FindLayout(LPCSTR fileName) const;
    static int GetWindowsVersion(CString& name, DWORD* major, DWORD* minor, DWORD* build, CString& servicePack);
    // The tip of the day over the main window (tips/TipDlg.cpp).
    void ShowTipOfTheDay();

    // ---- the job list (convert/JobList.cpp)
    int CopyID3Info(ID3Info* dst, const ID3Info* src);
    int CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src);

    // ---- conversions (convert/Conversion.cpp): the job list (KovaJobs())
    // hands its batches to the converter player through the private
    // operations below.
    // True once the converter has handled every event posted so far (or does
    // not run); serves the messages it sends meanwhile.
    bool WaitForConverter(DWORD limitMs);

    // ---- the file-type table (the file-type service owns it: KovaFileTypes())
    // Clean-up of left-over temporary files, then the table's rows and icons.
    int BuildFileTypeTable();

    // ---- file dialogs and the output format (types/FileDialogs.cpp)
    BOOL DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath, LPCSTR defaultExt,
                      MediaFileInfo* format);
    // The buffer holds the caption on entry and receives the first name (up
    // to bufferSize); every name goes to m_dialogResults.
    INT_PTR DoOpenFilesDialog(CWnd* owner, int kindMask, int mode, DWORD flags, LPSTR buffer, int bufferSize,
                              LPCSTR initialPath, LPCSTR defaultExt);
    int ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext);

    // ---- associations under HKEY_CLASSES_ROOT (types/Associations.cpp)
    int GetRegisteredTypeName(LPCSTR ext, CString& name);
    int CheckAssociation(int row, LPCSTR program);
    int SetAssociation(int row, LPCSTR program);
    int CheckAllAssociations();
    int WriteAllAssociations();
    // At start-up with ClaimType set: when a type is not ours, asks whether
    // to claim them all again. True when they were written.
    bool ReclaimAssociations(CWnd* owner);

    // ---- helpers (helpers/AppHelpers.cpp)
    static int TrimSlashes(CString& text);
    int CheckOutputFolder(LPCSTR folder, LPCSTR source, CString& out, int isFolder);
    // Whether every name in an output path can be a file or folder here (no
    // drive colon inside it, no stream, device or reserved name, no trailing
    // dot or space); when one cannot, says which (stop icon) and answers false.
    bool CheckUsableOutputName(LPCSTR path);
    BOOL CopyOneFile(LPCSTR from, LPCSTR to);

    // ---- saving a file the user chose (helpers/SaveBeside.cpp)
    // write() makes the file under the working name beside the chosen one
    // that it is given, and answers > 0 when it did (having said why when it
    // did not); the file then takes the chosen name by a rename, or goes.
    // A device's name, a read-only file or a folder of that name, and a file
    // another program changed meanwhile are refused and named. The result is
    // write()'s; -2 when the refusal or the rename's failure was said here.
    int SaveBeside(LPCSTR target, const std::function<int(LPCSTR made)>& write);
    // SaveBeside in two steps, for a writer that works in its own time:
    // Begin checks the name as SaveBeside does and gives the working name
    // (1; else < 0, said); End takes the writer's outcome (> 0 whole) and
    // renames or removes the working file, answering as SaveBeside.
    int BeginSaveBeside(LPCSTR target, SaveBesideRun* run);
    int EndSaveBeside(SaveBesideRun* run, int result);
    // The working names beside the users' files that this run may have made
    // files of, noted in the profile until they are placed or removed.
    // Noted wide: a folder's name may be beyond the ANSI code page.
    void NoteWorkingFile(LPCWSTR path) override;
    void ForgetWorkingFile(LPCWSTR path) override;
    void NoteWorkingFile(LPCSTR path);
    void ForgetWorkingFile(LPCSTR path);
    // The noted ones, in full, in no order.
    std::vector<std::wstring> NotedWorkingFiles();
    // Removes every noted working file still there: what a run that ended
    // before its rename left in a user's folder. The number removed.
    int DeleteLeftWorkingFiles();
    // A copy for SaveBeside: 1, or -1 once the user was told why, by the
    // shown name, in the converter's words.
    int CopyToSave(LPCSTR source, LPCSTR made, LPCSTR shown);
    // "<path>:<why>", a stop box, as the converter says why a file was not written.
    static void ShowPathReason(LPCSTR path, LPCSTR key);
    // A text of the language holding the path ("%s cannot be changed."), a stop box.
    static void ShowPathError(LPCSTR key, LPCSTR path);
    int GetFolderSize(LPCSTR folder, int* folders, int* files);
    int GetPathInfo(LPCSTR path, PathInfo* info);
    BOOL GetVolumeInfo(LPCSTR root, CString& label, DWORD* serial, CString& fileSystem);
    // The dialog helpers of services/ (helpers/DialogHelpers.h).
    static LPSTR FormatThousands(int number, LPSTR buffer);
    int TranslateDialog(CWnd* dialog, const UINT* ids);
    int SetButtonIcon(CWnd* dialog, int id, UINT icon);
    int SetWindowTopmost(CWnd* window);
    void OnHelp();
    void SetNeedRefresh(int value);
    int GetNeedRefresh();

    // ---- file operations (helpers/FileOperations.cpp)
    static char* AppendToNameList(char* list, LPCSTR name, int* size);
    int ShellFileOperation(const char* from, const char* to, int operation, int useCopyOptions) override;
    int ShellFileOperationW(LPCWSTR from, LPCWSTR to, int operation, int useCopyOptions) override;
    // The times (0: leave it) of every file below the folder; the paths of
    // the files whose times could not be set are added to failed.
    int SetFileTimes(LPCSTR folder, const CTime& creation, const CTime& modification, const CTime& access,
                     std::vector<std::wstring>* failed = nullptr);
    // The same by wide names: every file below, whatever the ANSI code page
    // holds of its name.
    int SetFileTimes(const std::wstring& folder, const CTime& creation, const CTime& modification,
                     const CTime& access, std::vector<std::wstring>* failed = nullptr);
    // False when the file is not there (any more) or its times cannot be set.
    bool ApplyFileTimes(LPCSTR path, const CTime& creation, const CTime& modification, const CTime& access);
    bool ApplyFileTimes(const std::wstring& path, const CTime& creation, const CTime& modification,
                        const CTime& access);
    int DeleteFolderTree(LPCSTR folder);
    // Removes from the temporary folder every file and folder named as
    // KovaMakeTempName (TempNames.h) names them, and the noted working files
    // beside the users' files (DeleteLeftWorkingFiles), what a run that
    // ended abruptly left behind; nothing while another Kova runs.
    int DeleteTempFiles();

    CStringArray m_dialogResults;
    // The same names as the file system spells them (see COutputFileDialog::WidePathOf).
    std::vector<std::wstring> m_dialogWideResults;
    CString m_strProgramPath;  // the program file
    CString m_strAppFolder;    // no trailing backslash

    // Start-up's own members; the disc tools' client and devices are the
    // disc service's (KovaDiscs()).
    HWND m_hEngineWnd = nullptr;        // the outside engine's window, once it announced it (0x41E)
    CWnd* m_pWizardFloat = nullptr;     // the floating wizard window, owned
    CArray<SkinEntry*, SkinEntry*> m_skins;
    CArray<LayoutEntry*, LayoutEntry*> m_layouts;
    CString m_strOsName, m_strServicePack;
    DWORD m_dwOsMajor = 0, m_dwOsMinor = 0, m_dwOsBuild = 0;
    CString m_strSkinName = "kova";
    HANDLE m_hInstanceMutex = nullptr;

    // Opens the start folder of the settings in the explorer's tree and list.
    void OpenStartFolder();
    // Whether start-up opens the fixed location (Settings\FromFixLocation),
    // else the folder of the last session: what the Options page shows.
    bool StartsFromFixedLocation();

    // ---- what the explorer's controls ask about the main frame and the
    // files they show (frame/FrameSelection.cpp): the library asks through
    // its own virtuals; the type tests answer from the file-type service.
    BOOL IsPlayableFile(LPCSTR path) override;
    BOOL IsPlayListFile(LPCSTR path) override;
    BOOL IsArchiveFile(LPCSTR path) override;
    int GetPathInfo(LPCSTR path, UIPathInfo& info) override;
    int GetSelectionList(std::vector<std::wstring>& paths) override;
    CWnd* GetFolderTree() override;
    void RefreshFolderTree(BOOL bQuiet) override;

private:
    // The narrow services the tools take (hub/AppServices.h), installed
    // while this object lives.
    std::unique_ptr<KovaAppServices> m_services;

    // The player service starts the players through InitPlayers.
    friend struct KovaAppServices;
    // The converter and the main player, started, and the Playlist bound.
    int InitPlayers();

    // The converter's side of the job list (KovaJobConverter).
    friend class KovaAppConverter;
    // The job list to the converter player; the first job's target goes with
    // it (the job forgets it). -1 when no batch could start: no converter
    // running, or no job it could take (the target is freed then).
    int StartConverter(ConvertJob* first);
    // Returns once the converter has handled the stop (with a bound): no
    // text of the stopped batch reaches the caller's controls after it. -1
    // when the converter did not answer within the bound.
    int StopConverter();
    // Stops the converter and empties its list; true once it has handled that
    // within the bound, so that no item borrows a job's record any more.
    bool ReleaseConverter();
    // The job list's batch through the progress page in a wizard: 0 when the
    // page saw the batch end, else -1.
    int ShowConvertProgress(LPCSTR title);

    void ClearSkinLists();
    BOOL StartMainWindow();

    // InitInstance's steps, in their order (startup/AppStartup.cpp). False
    // (or no frame) ends the start-up.
    // Takes the instance's mutex, or hands the file to the instance that runs.
    bool StartSingleInstance(const CString& file);
    void StartHome();
    bool StartOle();
    void StartLanguage();
    // The file types, the skins and the layouts.
    void StartTables();
    bool StartEngine();
    // withFile turns false when the file's path cannot be handed over.
    CMainFrame* MakeMainFrame(CCommandLineInfo& commandLine, const CString& file, bool& withFile);
    // The lists, players and tools bound, the finishing step sent or posted,
    // and the window published.
    void StartMainFrame(CMainFrame* frame, bool withFile);
    BOOL OpenCommandLineFile(CMainFrame* frame, const CString& file);
    void ShowExplorer(CMainFrame* frame);
};

// 0 when the file opens and is a theme data file: it begins with "KOVA", or
// it is a ZIP or tar.gz theme archive by its own form; else -1.
int IsKovaDataFile(LPCSTR path);

// The running application object.
inline CKovaApp* KovaGetApp() { return static_cast<CKovaApp*>(AfxGetApp()); }
