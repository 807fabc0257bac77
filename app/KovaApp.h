// CKovaApp: the one application object of Kova. It holds what every dialog
// and tool reaches through the application pointer: the transfer list of
// cut, copy and paste, the engine and its players. The state of a service it
// lends the tools is that service's own (KovaAppServices.h, Services()): the
// last file dialog's results (filetypes/FileDialogs.h), the program's folder
// and path (apphelpers/ProgramFiles.h), the engine and its players
// (services/players/, which start-up fills), the disc tools' engine
// (services/discs/). Its operations live beside their concern: convert/ (the
// converter the job list of services/jobs/ hands its batches to), filetypes/
// (associations; the type table itself is the file-type service's,
// services/types/), apphelpers/ (paths, texts, shell file operations). What
// needs nothing of the object (the job records, the dialog, path and time
// helpers, the wizard) is in services/, which the tools take without it. The
// skin and layout lists, which only the shell shows, are a class of their own
// (skinlists/), held here and reached through SkinLists().
#pragma once

#include "app/UIApp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/PathHelpers.h"
#include "records/ConvertJob.h"
#include "skinlists/SkinLists.h"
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

class CKovaApp : public CUIApp {
    DECLARE_DYNAMIC(CKovaApp)
public:
    CKovaApp();
    ~CKovaApp() override;
    // The owners of the services this object lends the tools
    // (KovaAppServices.h): the shell and its tests reach there what the
    // tools' narrow services do not give (the program's path, the engine's
    // announced window, the explorer's open dialog) and set what start-up sets.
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
    // The skins and layouts the Options pages offer, and the skin shown.
    KovaSkinLists& SkinLists() { return m_skinLists; }
    // The floating wizard window once the finishing step made it (owned), or null.
    CWnd* WizardFloat() const { return m_pWizardFloat; }
    // The main frame's finishing step hands over the window it made.
    void AdoptWizardFloat(CWnd* wizard) { m_pWizardFloat = wizard; }
    // Destroys and frees the floating wizard window, if there is one.
    void CloseWizardFloat();
    // The mutex that makes this the one running Kova (start-up takes it); a
    // test stands in for it with one of its own, which it closes itself.
    void SetInstanceMutex(HANDLE mutex) { m_hInstanceMutex = mutex; }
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

    // ---- the working names of a save beside a user's file
    // (apphelpers/SaveBeside.cpp; the saving itself is the file service's,
    // apphelpers/ProgramFiles.h)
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

    // ---- more helpers (helpers/AppHelpers.cpp)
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
    // Removes from the temporary folder every file and folder named as
    // KovaMakeTempName (TempNames.h) names them, and the noted working files
    // beside the users' files (DeleteLeftWorkingFiles), what a run that
    // ended abruptly left behind; nothing while another Kova runs.
    int DeleteTempFiles();

    // Start-up's own members; the disc tools' client, devices and the
    // engine's announced window are the disc service's (KovaDiscs()), the
    // program's folder and path the file service's (KovaFiles()), the engine
    // and its players the player holder's (KovaPlayers()).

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
    KovaSkinLists m_skinLists;
    CWnd* m_pWizardFloat = nullptr;  // the floating wizard window, owned
    HANDLE m_hInstanceMutex = nullptr;
    // The system start-up found (GetWindowsVersion).
    CString m_strOsName, m_strServicePack;
    DWORD m_dwOsMajor = 0, m_dwOsMinor = 0, m_dwOsBuild = 0;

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

    static int GetWindowsVersion(CString& name, DWORD* major, DWORD* minor, DWORD* build, CString& servicePack);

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

// The running application object.
inline CKovaApp* KovaGetApp() { return static_cast<CKovaApp*>(AfxGetApp()); }
