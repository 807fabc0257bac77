// The program's folder and path, and the files and folders a tool writes:
// the checks of an output's name and folder (each says itself why it
// refuses), sizes, copies, deletions, and the saving of a chosen file by way
// of a working name beside it. The shell owns one (KovaAppServices), sets the
// program's path and folder once at start-up, and lends it to the tools as
// their file service (KovaFiles()). The working names it takes are noted in
// the application's profile (CKovaApp::NoteWorkingFile), where the library's
// shell operations note theirs too, and its copies run through the
// application's shell operation.
#pragma once

#include "hub/AppServices.h"

#include <functional>

class CKovaApp;

class KovaProgramFiles final : public KovaFileService {
public:
    explicit KovaProgramFiles(CKovaApp& app) : m_app(app) {}
    KovaProgramFiles(const KovaProgramFiles&) = delete;
    KovaProgramFiles& operator=(const KovaProgramFiles&) = delete;

    // The program file, and its folder (no trailing backslash): start-up's,
    // or a test's folder of its own.
    const CString& ProgramPath() const { return m_programPath; }
    void SetProgramPath(LPCSTR path) { m_programPath = path; }
    void SetAppFolder(LPCSTR folder) { m_appFolder = folder; }
    CString AppFolder() override { return m_appFolder; }

    // ---- output names and folders, sizes, copies (apphelpers/AppHelpers.cpp)
    int CheckOutputFolder(LPCSTR folder, LPCSTR source, CString& out, int isFolder) override;
    // Whether every name in an output path can be a file or folder here (no
    // drive colon inside it, no stream, device or reserved name, no trailing
    // dot or space); when one cannot, says which (stop icon) and answers false.
    bool CheckUsableOutputName(LPCSTR path) override;
    int GetFolderSize(LPCSTR folder, int* folders, int* files) override;
    BOOL CopyOneFile(LPCSTR from, LPCSTR to) override;
    // (apphelpers/FileOperations.cpp)
    int DeleteFolderTree(LPCSTR folder) override;

    // ---- saving a file the user chose (apphelpers/SaveBeside.cpp)
    // write() makes the file under the working name beside the chosen one
    // that it is given, and answers > 0 when it did (having said why when it
    // did not); the file then takes the chosen name by a rename, or goes.
    // A device's name, a read-only file or a folder of that name, and a file
    // another program changed meanwhile are refused and named. The result is
    // write()'s; -2 when the refusal or the rename's failure was said here.
    int SaveBeside(LPCSTR target, const std::function<int(LPCSTR made)>& write) override;
    // SaveBeside in two steps, for a writer that works in its own time:
    // Begin checks the name as SaveBeside does and gives the working name
    // (1; else < 0, said); End takes the writer's outcome (> 0 whole) and
    // renames or removes the working file, answering as SaveBeside.
    int BeginSaveBeside(LPCSTR target, SaveBesideRun* run) override;
    int EndSaveBeside(SaveBesideRun* run, int result) override;
    // A copy for SaveBeside: 1, or -1 once the user was told why, by the
    // shown name, in the converter's words.
    int CopyToSave(LPCSTR source, LPCSTR made, LPCSTR shown);
    // "<path>:<why>", a stop box, as the converter says why a file was not written.
    static void ShowPathReason(LPCSTR path, LPCSTR key);
    // A text of the language holding the path ("%s cannot be changed."), a stop box.
    static void ShowPathError(LPCSTR key, LPCSTR path);

private:
    CKovaApp& m_app;
    CString m_programPath;
    CString m_appFolder;
};
