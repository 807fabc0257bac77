// The services CKovaApp lends the tools (hub/AppServices.h): the job list holds
// its jobs itself and hands its batches to the application's converter, the
// player holder the engine and its players (start-up sets them there), the
// file-type table holds its rows and icons, the disc service the engine's
// client and devices; the others forward to the application's own members
// and operations, which stay the one state.
#pragma once

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "discs/DiscHolder.h"
#include "jobs/JobList.h"
#include "players/PlayerHolder.h"
#include "types/FileTypeTable.h"

// The converter player the job list hands its batches to.
class KovaAppConverter final : public KovaJobConverter {
public:
    explicit KovaAppConverter(CKovaApp& app) : m_app(app) {}
    int Start(ConvertJob* first) override { return m_app.StartConverter(first); }
    int Stop() override { return m_app.StopConverter(); }
    bool Release() override { return m_app.ReleaseConverter(); }
    int ShowProgress(LPCSTR title) override { return m_app.ShowConvertProgress(title); }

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
    const std::vector<std::wstring>& WideResults() override { return m_app.m_dialogWideResults; }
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

// What the application object owns; made with it, installed while it lives.
struct KovaAppServices {
    explicit KovaAppServices(CKovaApp& app)
        : converter(app), jobs(converter), players([&app] { return app.InitPlayers(); }), fileDialogs(app), files(app)
    {
        KovaInstallServices({&jobs, &players, &fileTypes, &fileDialogs, &files, &discs});
    }
    ~KovaAppServices() { KovaInstallServices({}); }
    KovaAppServices(const KovaAppServices&) = delete;
    KovaAppServices& operator=(const KovaAppServices&) = delete;

    KovaAppConverter converter;
    KovaJobList jobs;
    KovaPlayerHolder players;
    KovaFileTypeTable fileTypes;
    KovaAppFileDialogs fileDialogs;
    KovaAppFiles files;
    KovaDiscHolder discs;
};
