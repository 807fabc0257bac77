// The services CKovaApp lends the tools (hub/AppServices.h): each forwards to
// the application's own members and operations, which stay the one state.
#pragma once

#include "KovaApp.h"
#include "hub/AppServices.h"

class KovaAppJobs final : public KovaJobService {
public:
    explicit KovaAppJobs(CKovaApp& app) : m_app(app) {}
    CArray<ConvertJob*, ConvertJob*>& Jobs() override { return m_app.m_jobs; }
    int ClearJobList() override { return m_app.ClearJobList(); }
    int SyncJobList(CListBox* list) override { return m_app.SyncJobList(list); }
    int StartConversion(ConvertJob* first) override { return m_app.StartConversion(first); }
    int StopConversion() override { return m_app.StopConversion(); }
    int ConvertFile(LPCSTR title, LPCSTR source, LPCSTR target, const MediaFileInfo* format, LPCSTR shown) override
    {
        return m_app.ConvertFile(title, source, target, format, shown);
    }
    bool ReleaseConverterJobs() override { return m_app.ReleaseConverterJobs(); }
    int ConvertState() override { return m_app.m_nConvertState; }
    void SetConvertState(int state) override { m_app.m_nConvertState = state; }

private:
    CKovaApp& m_app;
};

class KovaAppPlayers final : public KovaPlayerService {
public:
    explicit KovaAppPlayers(CKovaApp& app) : m_app(app) {}
    PlayerEngine* Engine() override { return m_app.m_pEngine; }
    Player* Converter() override { return m_app.m_pConverter; }
    Player* MainPlayer() override { return m_app.m_pMainPlayer; }
    int InitPlayers() override { return m_app.InitPlayers(); }
    CWaveDisplay* WaveDisplay() override { return m_app.m_pWaveDisplay; }

private:
    CKovaApp& m_app;
};

class KovaAppFileTypes final : public KovaFileTypeService {
public:
    explicit KovaAppFileTypes(CKovaApp& app) : m_app(app) {}
    const CArray<FileTypeInfo*, FileTypeInfo*>& Types() override { return m_app.m_fileTypes; }
    BOOL IsPlayableFile(LPCSTR path) override { return m_app.IsPlayableFile(path); }
    BOOL IsArchiveFile(LPCSTR path) override { return m_app.IsArchiveFile(path); }
    BOOL IsCdTrackFile(LPCSTR path) override { return m_app.IsCdTrackFile(path); }
    int GetCdTrackNumber(LPCSTR path) override { return m_app.GetCdTrackNumber(path); }
    int IsPluginTypeUsable(LPCSTR path) override { return m_app.IsPluginTypeUsable(path); }
    int FillFileTypeList(CListCtrl* list, BOOL withChecks) override { return m_app.FillFileTypeList(list, withChecks); }
    int FillYearCombo(CComboBox* combo) override { return m_app.FillYearCombo(combo); }
    int FillGenreCombo(CComboBox* combo) override { return m_app.FillGenreCombo(combo); }

private:
    CKovaApp& m_app;
};

class KovaAppFileDialogs final : public KovaFileDialogService {
public:
    explicit KovaAppFileDialogs(CKovaApp& app) : m_app(app) {}
    BOOL DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath, LPCSTR defaultExt,
                      MediaFileInfo* format) override
    {
        return m_app.DoFileDialog(owner, kindMask, save, caption, initialPath, defaultExt, format);
    }
    const CStringArray& Results() override { return m_app.m_dialogResults; }
    int ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext) override { return m_app.ChooseOutputFormat(format, ext); }

private:
    CKovaApp& m_app;
};

class KovaAppFiles final : public KovaFileService {
public:
    explicit KovaAppFiles(CKovaApp& app) : m_app(app) {}
    CString AppFolder() override { return m_app.m_strAppFolder; }
    int CheckOutputFolder(LPCSTR folder, LPCSTR source, CString& out, int isFolder) override
    {
        return m_app.CheckOutputFolder(folder, source, out, isFolder);
    }
    bool CheckUsableOutputName(LPCSTR path) override { return m_app.CheckUsableOutputName(path); }
    int GetFolderSize(LPCSTR folder, int* folders, int* files) override
    {
        return m_app.GetFolderSize(folder, folders, files);
    }
    BOOL CopyOneFile(LPCSTR from, LPCSTR to) override { return m_app.CopyOneFile(from, to); }
    int DeleteFolderTree(LPCSTR folder) override { return m_app.DeleteFolderTree(folder); }
    int SaveBeside(LPCSTR target, const std::function<int(LPCSTR made)>& write) override
    {
        return m_app.SaveBeside(target, write);
    }
    int BeginSaveBeside(LPCSTR target, SaveBesideRun* run) override { return m_app.BeginSaveBeside(target, run); }
    int EndSaveBeside(SaveBesideRun* run, int result) override { return m_app.EndSaveBeside(run, result); }

private:
    CKovaApp& m_app;
};

class KovaAppDiscs final : public KovaDiscService {
public:
    explicit KovaAppDiscs(CKovaApp& app) : m_app(app) {}
    CdEngineClient* Client() override { return m_app.m_pCdEngine; }
    CdDevices* Devices() override { return m_app.m_pCdDevices; }
    void Set(CdEngineClient* client, CdDevices* devices) override
    {
        m_app.m_pCdEngine = client;
        m_app.m_pCdDevices = devices;
    }

private:
    CKovaApp& m_app;
};

// What the application object owns; made with it, installed while it lives.
struct KovaAppServices {
    explicit KovaAppServices(CKovaApp& app)
        : jobs(app), players(app), fileTypes(app), fileDialogs(app), files(app), discs(app)
    {
        KovaInstallServices({&jobs, &players, &fileTypes, &fileDialogs, &files, &discs});
    }
    ~KovaAppServices() { KovaInstallServices({}); }
    KovaAppServices(const KovaAppServices&) = delete;
    KovaAppServices& operator=(const KovaAppServices&) = delete;

    KovaAppJobs jobs;
    KovaAppPlayers players;
    KovaAppFileTypes fileTypes;
    KovaAppFileDialogs fileDialogs;
    KovaAppFiles files;
    KovaAppDiscs discs;
};
