#include "CompressDlg.h"

#include <algorithm>

#include "CodePages.h"

#include "NameRules.h"
#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "PlayerEngine.h"
#include "TarArchive.h"
#include "ToolsResource.h"
#include "helpers/PathHelpers.h"
#include "shell/ShellItemGuard.h"
#include "TempNames.h"

BEGIN_MESSAGE_MAP(CCompressDlg, CArchiveDlg)
    ON_BN_CLICKED(IDC_ARCHIVE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

// Create mode never spans, so the volume size is only carried along.
const int kVolumeSize = 1457500;

// Why a tar.gz archive could not be written, by the engine's code.
const char* TgzFailure(int code)
{
    switch (code) {
    case kTarCannotOpen:
    case kTarReadFailed:
        return "The file cannot be read!";
    case kTarWriteFailed:
        return "Write disk Error!";
    case kTarBadFormat:
        return "The name is too long for the archive!";
    default:
        return "Create file error!";
    }
}

// A new empty file in the archive's folder under a temporary name of Kova's,
// noted through the dialog; empty when none can be made.
std::string ReserveWorkingFile(const CString& archive, CArchiveDlg* dialog)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = KovaMakeTempName(GetParentFolder(archive));
        if (name.empty())
            break;
        // Noted before it is there: a Kova ended from here on leaves a name
        // the next start removes.
        CArchiveDlg::NoteWorkingName(dialog, WideFromAnsi(name.c_str()), true);
        // Created new: a file that came under that name meanwhile is left be.
        HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return name;
        }
        DWORD error = ::GetLastError();
        CArchiveDlg::NoteWorkingName(dialog, WideFromAnsi(name.c_str()), false);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::string();
}

}  // namespace

CCompressDlg::CCompressDlg(LPCSTR caption, CWnd* pParent) : CArchiveDlg(caption, pParent) {}

BOOL CCompressDlg::OnInitDialog()
{
    CArchiveDlg::OnInitDialog();
    m_progress.SubclassDlgItem(IDC_ARCHIVE_PROGRESS, this);
    SetDlgItemText(IDC_ARCHIVE_TO_GROUP, UITranslate("To file:"));
    m_strTarget = m_target.LoadHistory("CompressFiles", "HistoryPath");
    m_target.SetWindowText(m_strTarget);
    AddRowsFromJobs(false);
    return TRUE;
}

void CCompressDlg::OnBrowse()
{
    // The worker packs into the archive named when it began.
    if (Working())
        return;
    UpdateData(TRUE);
    if (!KovaFileDialogs().DoFileDialog(this, kTypeArchive, TRUE, UITranslate("Please input a file name"), m_strTarget,
                                        "zip", nullptr))
        return;
    // The archive is written through ANSI paths: a folder the code page
    // cannot hold by its short form, never by a "?" in its name, which
    // would write elsewhere or nowhere.
    for (const std::wstring& chosen : KovaFileDialogs().WideResults()) {
        CString target;
        if (!ReachableAnsiTarget(chosen.c_str(), target)) {
            ShowNameRefused(0, chosen.c_str());
            continue;
        }
        m_target.AddString(target);
    }
}

void CCompressDlg::BrowseForRow()
{
    if (KovaFileDialogs().DoFileDialog(this, 0, FALSE, UITranslate("Please select a file"), nullptr, nullptr, nullptr))
        PutChosenIntoEdit();
}

bool CCompressDlg::Check()
{
    UpdateData(TRUE);
    std::vector<CString> rows = Rows();
    if (rows.empty() || !CheckRows(true))
        return false;
    CString completed;
    if (m_strTarget.IsEmpty() || KovaFiles().CheckOutputFolder(m_strTarget, rows[0], completed, 0) == -1) {
        GetDlgItem(IDC_ARCHIVE_TARGET)->SetFocus();
        return false;
    }
    m_strTarget = completed;
    m_target.SetWindowText(m_strTarget);
    // The archive is replaced only when it is whole: it cannot be packed into itself.
    ArchiveOwnFiles own;
    own.Set(m_strTarget, nullptr);
    for (const CString& row : rows) {
        if (!own.IsOwn(row))
            continue;
        ShowError(row + ":" + UITranslate("This is the archive being written!"));
        return false;
    }
    return true;
}

void CCompressDlg::OnOK()
{
    if (Working() || !Check())
        return;
    m_nCancel = 0;
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_target.SaveHistory(TRUE);
    // The rows are read once: the list stays usable while the worker packs,
    // and an edit there must not shift the work under it.
    std::vector<CString> rows = Rows();
    m_unlisted.clear();
    PlayerEngine* engine = KovaPlayers().Engine();
    const bool tgz = ArchiveKindOf(m_strTarget) == kArchiveTarGz;
    if (!StartWork([this, rows, engine, tgz] {
            if (tgz)
                CompressTgz(rows, engine);
            else
                CompressZip(rows);
        })) {
        ShowError(UITranslate("Error!"));
        WorkEnded();
    }
}

void CCompressDlg::WorkEnded()
{
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    m_nCancel = 1;
}

bool CCompressDlg::CompressZip(const std::vector<CString>& rows)
{
    ShowProgress(0, static_cast<int>(rows.size()));
    ShowStatus(UITranslate("Compressing ..."));
    bool done = false;
    try {
        m_zip.Open(m_strTarget, CZipArchive::create, kVolumeSize);
        m_own.Set(m_strTarget, m_zip.WorkingPath());
        m_strBase = CommonParentOf(rows);
        bool going = true;
        int range = static_cast<int>(rows.size());
        for (size_t i = 0; going && i < rows.size(); ++i) {
            ShowProgress(static_cast<int>(i), range);
            if (StopAsked())
                break;
            CString name = StoredNameOf(rows[i], m_strBase);
            if (FolderExists(rows[i])) {
                int files = 0;
                KovaFiles().GetFolderSize(rows[i], nullptr, &files);
                range = files;
                ShowProgress(0, range);
                m_nFiles = 0;
                // The folder's own entry, so that an empty one is in the
                // archive too (a drive's root has no name to store).
                going = (name.IsEmpty() || AddOne(WideFromAnsi(rows[i]), WideFromAnsi(name))) &&
                        WalkFolder(WideFromAnsi(rows[i]), WideFromAnsi(name),
                                   [this, range](const std::wstring& path, const std::wstring& stored, bool folder) {
                                       if (!folder)
                                           ShowProgress(++m_nFiles, range);
                                       return AddOne(path, stored);
                                   });
            } else {
                going = AddOne(WideFromAnsi(rows[i]), WideFromAnsi(name));
            }
        }
        if (going && !StopAsked()) {
            m_zip.Close();
            done = true;
        } else {
            // Abandoned: the unfinished archive goes, an older file of that
            // name stays as it was.
            m_zip.Close(true);
        }
    } catch (CException* error) {
        m_zip.Close(true);
        ReportZipError(error, m_strTarget);
    }
    ShowProgress(0, 0);
    if (done)
        ShowStatus(ReportUnlisted() ? CString() : m_strTarget + ":" + UITranslate("Compressed Ok."));
    else if (!StopAsked())
        ShowStatus("");
    return done;
}

bool CCompressDlg::AddOne(const std::wstring& path, const std::wstring& name)
{
    // The status line and the archive's own names are the system's characters.
    CString shown = CodePageFromWide(path, CP_ACP).c_str();
    // The archive being written, met in the walk of a folder it lies in.
    if (m_own.IsOwn(shown))
        return true;
    ShowStatus(shown);
    if (m_zip.AddFileAs(path, name, -1, 0xFFFF))
        return true;
    // A stop asked while the file went in.
    if (StopAsked() || m_zip.IsClosed())
        return false;
    // Named as the file is, which the ANSI code page may not hold.
    ShowError(path + WideFromAnsi(CString(":") + UITranslate("Error!")));
    return false;
}

namespace {

// The name of an entry below a folder stored under the given name.
std::wstring Below(const std::wstring& folderName, const std::wstring& entry)
{
    return folderName.empty() ? entry : folderName + L"\\" + entry;
}

// A link to a folder is kept as its entry; following it could loop.
bool IsFolderLink(const std::wstring& path)
{
    return (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool CCompressDlg::WalkFolder(std::wstring folder, const std::wstring& name, const EntryVisit& visit)
{
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    std::vector<std::wstring> subfolders;
    WIN32_FIND_DATAW found;
    // The system lists no longer path (Wine's wide calls would): such a
    // folder is named as one that cannot be read, as Windows has it.
    const std::wstring pattern = folder + L"\\*";
    HANDLE find = pattern.size() < kPathLimit ? ::FindFirstFileW(pattern.c_str(), &found) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) {
        // Its entry is in, what it holds is not: the user is told, not "Ok."
        m_unlisted.push_back(folder);
        return !StopAsked();
    }
    do {
        std::wstring entry = found.cFileName;
        if (entry == L"." || entry == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            subfolders.push_back(entry);
            continue;
        }
        if (!visit(folder + L"\\" + entry, Below(name, entry), false)) {
            ::FindClose(find);
            return false;
        }
    } while (!StopAsked() && ::FindNextFileW(find, &found));
    ::FindClose(find);
    // Files first, then each subfolder's entry and its tree.
    for (const std::wstring& sub : subfolders) {
        if (StopAsked())
            return false;
        std::wstring path = folder + L"\\" + sub;
        if (!visit(path, Below(name, sub), true))
            return false;
        if (!IsFolderLink(path) && !WalkFolder(path, Below(name, sub), visit))
            return false;
    }
    return !StopAsked();
}

bool CCompressDlg::ReportUnlisted()
{
    if (m_unlisted.empty())
        return false;
    // The folders by the names they have, which the ANSI code page may not hold.
    std::wstring text = WideFromAnsi(m_strTarget + ":" + UITranslate("These folders could not be read and were left out:"));
    AppendList(text, m_unlisted);
    ShowError(text);
    return true;
}

void CCompressDlg::AddTgzEntry(PlayerEngine* engine, const std::wstring& path, std::wstring name, bool folder)
{
    // The archive and its working file have names of the ANSI code page.
    if (m_own.IsOwn(CodePageFromWide(path, CP_ACP).c_str()))
        return;
    std::replace(name.begin(), name.end(), L'\\', L'/');
    engine->AddArchiveEntry(path, folder ? name + L"/" : name);
}

void CCompressDlg::CompressTgz(const std::vector<CString>& rows, PlayerEngine* engine)
{
    if (!engine) {
        ShowError(UITranslate("Error!"));
        ShowStatus("");
        return;
    }
    engine->ClearArchiveFiles();
    // The working file is made now, beside the archive under one of Kova's
    // temporary names that no file had: the walk leaves it out, nothing of
    // the user's is written over, and a file of theirs named like the archive
    // ("music.tgz.part") goes in as any other.
    std::string working = ReserveWorkingFile(m_strTarget, this);
    if (working.empty()) {
        ShowError(m_strTarget + ":" + UITranslate(TgzFailure(kTarCannotCreate)));
        ShowStatus("");
        return;
    }
    m_own.Set(m_strTarget, working.c_str());
    m_strBase = CommonParentOf(rows);
    // Every row goes in: a folder with its own entry and its whole tree.
    for (const CString& row : rows) {
        if (StopAsked())
            break;
        const std::wstring path = WideFromAnsi(row);
        const std::wstring name = WideFromAnsi(StoredNameOf(row, m_strBase));
        if (!FolderExists(row)) {
            AddTgzEntry(engine, path, name, false);
            continue;
        }
        if (!name.empty())
            AddTgzEntry(engine, path, name, true);
        // Handed on wide, as the walk found them: a name the ANSI code page
        // cannot hold is read and stored as the file has it.
        WalkFolder(path, name, [this, engine](const std::wstring& file, const std::wstring& stored, bool folder) {
            AddTgzEntry(engine, file, stored, folder);
            return true;
        });
    }
    ShowStatus(UITranslate("Compressing ..."));
    // The bar counts the entries gone in; a stop asked is looked at between
    // the chunks of each.
    const int entries = static_cast<int>(engine->ArchiveFiles().size());
    ShowProgress(0, entries);
    const bool written = !StopAsked() && engine->WriteTgzArchive(m_strTarget, working.c_str(), [this, entries](size_t member, uint64_t) {
        ShowProgress(static_cast<int>(member), entries);
        return !StopAsked();
    });
    ShowProgress(0, 0);
    // Placed or removed by the engine (a stop before it began leaves it to us);
    // one it could not remove stays noted.
    if (!written && StopAsked())
        ::DeleteFileA(working.c_str());
    if (::GetFileAttributesA(working.c_str()) == INVALID_FILE_ATTRIBUTES)
        NoteWorkingName(this, WideFromAnsi(working.c_str()), false);
    if (written) {
        ShowStatus(ReportUnlisted() ? CString() : m_strTarget + ":" + UITranslate("Compressed Ok."));
        return;
    }
    // Stopped: nothing to tell, the earlier archive is as it was.
    if (StopAsked())
        return;
    // The entry it failed at, or the archive itself, and why.
    size_t failed = engine->ArchiveFailedEntry();
    const std::vector<std::wstring>& files = engine->ArchiveFiles();
    const std::wstring what = failed < files.size() ? files[failed] : WideFromAnsi(m_strTarget);
    ShowError(what + WideFromAnsi(CString(":") + UITranslate(TgzFailure(engine->ArchiveResult()))));
    ShowStatus("");
}
