// The services CKovaApp lends the tools (hub/AppServices.h): the job list holds
// its jobs itself and hands its batches to the application's converter, the
// file-type table holds its rows and icons, the file dialogs their last
// results, the file service the program's folder and path, the disc service
// the engine's client, devices and announced window, the player holder the
// engine and its players (start-up sets them there). The shell and its tests
// reach the owners through CKovaApp::Services().
#pragma once

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "apphelpers/ProgramFiles.h"
#include "discs/DiscHolder.h"
#include "filetypes/FileDialogs.h"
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

// What the application object owns; made with it, installed while it lives.
struct KovaAppServices {
    explicit KovaAppServices(CKovaApp& app)
        : converter(app), jobs(converter), players([&app] { return app.InitPlayers(); }), files(app)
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
    KovaFileChooser fileDialogs;
    KovaProgramFiles files;
    KovaDiscHolder discs;
};
