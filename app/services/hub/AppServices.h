// What the tools take of the application, in narrow services: each groups
// what its callers use together, and a tool asks for the one it needs
// (KovaJobs(), KovaPlayers() ...), never for the application object or its
// main window. The shell (CKovaApp) owns one object of each and installs them
// when it is made. Each holds its own state: the job service the job list
// (jobs/JobList.h), the file-type service the type table
// (types/FileTypeTable.h), the disc service the engine's client and devices
// (discs/DiscHolder.h), the player service the engine and its players
// (players/PlayerHolder.h), the file dialogs their results and the file
// service the program's folder (the shell's own objects): what the shell and
// its tests set there is what the tools see.
#pragma once

#include "KovaFx.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/PathHelpers.h"
#include "records/ConvertJob.h"
#include "types/FileTypeInfo.h"

class CComboBox;
class CListBox;
class CListCtrl;
class CWnd;
class CWaveDisplay;
class CdDevices;
class CdEngineClient;
class Player;
class PlayerEngine;

// The job list, which owns its jobs' records, and the conversions the
// converter player runs from it.
class KovaJobService {
public:
    virtual int Count() = 0;
    // The job at the index, still the list's (the caller may change it, not
    // free it); null outside 0 .. Count() - 1.
    virtual ConvertJob* At(int index) = 0;
    // The list takes the job, last; the record, now the list's.
    virtual ConvertJob* Add(std::unique_ptr<ConvertJob> job) = 0;
    // Empties the list; a record the converter may still read is freed once
    // it has let go.
    virtual int ClearJobList() = 0;
    // The jobs follow a list box whose item data are job indexes.
    virtual int SyncJobList(CListBox* list) = 0;
    // The job list to the converter; -1 when no batch could start.
    virtual int StartConversion(ConvertJob* first) = 0;
    // Nothing of the stopped batch reaches the caller's controls after it.
    virtual int StopConversion() = 0;
    // One file through the progress page in a wizard: 0 when the page saw
    // the batch end, else -1. shown: the name the user knows the target by
    // (null: the target's own).
    virtual int ConvertFile(LPCSTR title, LPCSTR source, LPCSTR target, const MediaFileInfo* format,
                            LPCSTR shown) = 0;
    // Stops the converter and empties its list; true once no item borrows a
    // job's record any more.
    virtual bool ReleaseConverterJobs() = 0;
    // 0 idle, 1 converting, 2 paused.
    virtual int ConvertState() = 0;
    virtual void SetConvertState(int state) = 0;

protected:
    ~KovaJobService() = default;
};

// The player engine, its converter and main players, and the audio
// visualiser the progress page draws.
class KovaPlayerService {
public:
    // Null while the engine is not started (a tool then reads no media).
    virtual PlayerEngine* Engine() = 0;
    virtual Player* Converter() = 0;
    virtual Player* MainPlayer() = 0;
    // The converter and the main player started afresh, the Playlist bound.
    virtual int InitPlayers() = 0;
    virtual CWaveDisplay* WaveDisplay() = 0;

protected:
    ~KovaPlayerService() = default;
};

// The file-type table and what is asked of it: the rows (a row's claimed
// mark is the Options page's and the associations' to change), the type
// tests, the filters of the file dialogs, and the icon lists every list that
// shows files draws their types with.
class KovaFileTypeService {
public:
    virtual const CArray<FileTypeInfo*, FileTypeInfo*>& Types() = 0;
    // The row of the path's extension, or -1.
    virtual int FindType(LPCSTR path) = 0;
    // The row a list's "(.ext)description" or a filter's "description(.ext)" names, or -1.
    virtual int FindTypeByFilter(LPCSTR text) = 0;
    virtual BOOL IsPlayableFile(LPCSTR path) = 0;
    virtual BOOL IsPlayListFile(LPCSTR path) = 0;
    virtual BOOL IsArchiveFile(LPCSTR path) = 0;
    virtual BOOL IsBurnableFile(LPCSTR path) = 0;
    virtual BOOL IsCdTrackFile(LPCSTR path) = 0;
    virtual int GetCdTrackNumber(LPCSTR path) = 0;
    virtual int IsPluginTypeUsable(LPCSTR path) = 0;
    // The icon's resource id of the path's type, or -1.
    virtual int GetTypeIcon(LPCSTR path) = 0;
    // "*.ext;" for every playable and play-list type.
    virtual int GetMediaPattern(CString& pattern) = 0;
    // The filter of the file dialogs ("desc(.ext)\0*.ext\0...All files(*.*)\0*.*\0\0")
    // and the 1-based pair of the default extension. With kTypeWritable in
    // the mask and a record, only the types that can be written from it.
    virtual std::string BuildFilter(int kindMask, LPCSTR defaultExt, DWORD* index,
                                    const MediaFileInfo* from = nullptr) = 0;
    // The icon lists, empty while start-up holds them back.
    virtual CImageList* SmallIcons() = 0;
    virtual CImageList* LargeIcons() = 0;
    // The image of the lists that shows the icon (a resource id).
    virtual bool IconImage(int icon, int& image) = 0;
    // Draws the icon lists, to the images the rows already point at.
    virtual void DrawIcons() = 0;
    virtual int FillFileTypeList(CListCtrl* list, BOOL withChecks) = 0;
    virtual int FillYearCombo(CComboBox* combo) = 0;
    virtual int FillGenreCombo(CComboBox* combo) = 0;

protected:
    ~KovaFileTypeService() = default;
};

// The file dialogs of the type table, their results, and the output-format
// choice that follows a chosen name.
class KovaFileDialogService {
public:
    virtual BOOL DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath,
                              LPCSTR defaultExt, MediaFileInfo* format) = 0;
    // Every name the last dialog gave.
    virtual const CStringArray& Results() = 0;
    // The same, as the file system spells them: a name the ANSI code page
    // cannot hold is whole here, where Results() has "?" for its characters.
    virtual const std::vector<std::wstring>& WideResults() = 0;
    // 0 on OK, -1 on cancel.
    virtual int ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext) = 0;

protected:
    ~KovaFileDialogService() = default;
};

// The program's folder and the files and folders a tool writes: the checks
// of an output's name and folder (each says itself why it refuses), sizes,
// copies and deletions.
class KovaFileService {
public:
    // No trailing backslash.
    virtual CString AppFolder() = 0;
    virtual int CheckOutputFolder(LPCSTR folder, LPCSTR source, CString& out, int isFolder) = 0;
    virtual bool CheckUsableOutputName(LPCSTR path) = 0;
    virtual int GetFolderSize(LPCSTR folder, int* folders, int* files) = 0;
    virtual BOOL CopyOneFile(LPCSTR from, LPCSTR to) = 0;
    virtual int DeleteFolderTree(LPCSTR folder) = 0;
    // write() makes the file under the working name it is given; the file
    // then takes the chosen name, or goes; a refusal or a failed rename is
    // said and answers -2, else the result is write()'s.
    virtual int SaveBeside(LPCSTR target, const std::function<int(LPCSTR made)>& write) = 0;
    // The same for a file another program writes while the tool waits for
    // its end: Begin gives run->made to write (1, else < 0 once said why),
    // End with the outcome (> 0 whole) places or removes it.
    virtual int BeginSaveBeside(LPCSTR target, SaveBesideRun* run) = 0;
    virtual int EndSaveBeside(SaveBesideRun* run, int result) = 0;

protected:
    ~KovaFileService() = default;
};

// The disc tools' engine client and device list: the tools make them once
// the main window exists and free them at exit; the shell hands the client
// the engine's greeting.
class KovaDiscService {
public:
    virtual CdEngineClient* Client() = 0;
    virtual CdDevices* Devices() = 0;
    virtual void Set(CdEngineClient* client, CdDevices* devices) = 0;

protected:
    ~KovaDiscService() = default;
};

// The services of the process; the shell fills the registry when its
// application object is made and empties it when that goes.
struct KovaServiceRegistry {
    KovaJobService* jobs;
    KovaPlayerService* players;
    KovaFileTypeService* fileTypes;
    KovaFileDialogService* fileDialogs;
    KovaFileService* files;
    KovaDiscService* discs;
};
void KovaInstallServices(const KovaServiceRegistry& services);

// The exit code of a program that asked for a service none installed.
inline constexpr UINT kKovaMissingServiceExit = 70;

// Each one: the installed service. A call before the shell installed them (or
// after it removed them) is a fault of the caller: the program says so in a
// stop box and ends there, rather than run on with no service.
KovaJobService& KovaJobs();
KovaPlayerService& KovaPlayers();
KovaFileTypeService& KovaFileTypes();
KovaFileDialogService& KovaFileDialogs();
KovaFileService& KovaFiles();
KovaDiscService& KovaDiscs();
