#include "UncompressDlg.h"

#include <set>

#include "CodePages.h"
#include "CompressDlg.h"
#include "NameRules.h"
#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "PlayerEngine.h"
#include "TarArchive.h"
#include "ToolsResource.h"
#include "filecmds/SelectDirDlg.h"
#include "helpers/PathHelpers.h"
#include "list/LocaleInfo.h"
#include "shell/ShellItemGuard.h"

BEGIN_MESSAGE_MAP(CUncompressDlg, CArchiveDlg)
    ON_BN_CLICKED(IDC_ARCHIVE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CUncompressDlg::CUncompressDlg(LPCSTR caption, CWnd* pParent) : CArchiveDlg(caption, pParent) {}

BOOL CUncompressDlg::OnInitDialog()
{
    CArchiveDlg::OnInitDialog();
    SetDlgItemText(IDOK, UITranslate("&Uncompress"));
    SetDlgItemText(IDC_ARCHIVE_TO_GROUP, UITranslate("To directory:"));
    m_strTarget = m_target.LoadHistory("UncompressDirs", "HistoryPath");
    m_target.SetWindowText(m_strTarget);
    AddRowsFromJobs(true);
    return TRUE;
}

void CUncompressDlg::OnBrowse()
{
    // The worker unpacks into the folder named when it began.
    if (Working())
        return;
    UpdateData(TRUE);
    CSelectDirDlg chooser(this);
    chooser.m_strTitle = UITranslate("Select a directory");
    chooser.m_strTarget = m_strTarget;
    if (chooser.DoModal() != IDOK)
        return;
    // The unpacking takes ANSI paths: a folder the code page cannot hold by
    // its short form. One the tools cannot be given (no short form, or "?"
    // where the folder box, an ANSI control, lost a typed letter) is named,
    // and the target stays: a "?" is a wildcard, which names another folder
    // or none.
    CString folder;
    if (!ReachableAnsiTarget(chooser.m_targetWide.c_str(), folder)) {
        ShowNameRefused(0, chooser.m_targetWide.c_str());
        return;
    }
    m_strTarget = folder;
    m_target.SetWindowText(m_strTarget);
}

void CUncompressDlg::BrowseForRow()
{
    if (KovaFileDialogs().DoFileDialog(this, kTypeArchive, FALSE, UITranslate("Please select a file"), nullptr, nullptr,
                                       nullptr))
        PutChosenIntoEdit();
}

bool CUncompressDlg::Check()
{
    UpdateData(TRUE);
    std::vector<CString> rows = Rows();
    if (rows.empty() || !CheckRows(false))
        return false;
    CString completed;
    if (KovaFiles().CheckOutputFolder(m_strTarget, rows[0], completed, 1) == -1) {
        GetDlgItem(IDC_ARCHIVE_TARGET)->SetFocus();
        return false;
    }
    m_strTarget = completed;
    m_target.SetWindowText(m_strTarget);
    return true;
}

void CUncompressDlg::OnOK()
{
    if (Working())
        return;
    m_nCancel = 0;
    if (!Check())
        return;
    if (!FolderExists(m_strTarget) && MakePath(m_strTarget) != 0) {
        ShowError(m_strTarget + ":" + UITranslate("Error!"));
        return;
    }
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_target.SaveHistory(TRUE);
    ShowStatus(UITranslate("Uncompressing ..."));
    std::vector<CString> rows = Rows();
    m_nUnpacked = 0;
    PlayerEngine* engine = KovaPlayers().Engine();
    if (!StartWork([this, rows, engine] { Uncompress(rows, engine); })) {
        ShowError(UITranslate("Error!"));
        WorkEnded();
    }
}

void CUncompressDlg::Uncompress(const std::vector<CString>& rows, PlayerEngine* engine)
{
    for (const CString& row : rows) {
        if (StopAsked())
            break;
        ArchiveKind kind = ArchiveKindOf(row);
        if (kind == kArchiveTarGz) {
            if (ExtractTgz(row, engine))
                ++m_nUnpacked;
        } else if (kind == kArchiveZip) {
            if (ExtractZip(row))
                ++m_nUnpacked;
        } else {
            ShowError(row + ":" + UITranslate("Not a zip or tgz archive!"));
        }
    }
}

void CUncompressDlg::WorkEnded()
{
    if (m_nUnpacked > 0) {
        CString text;
        text.Format("%d %s %s", m_nUnpacked, UITranslate("file(s)"), UITranslate("Uncompressed Ok."));
        ShowStatus(text);
    } else {
        ShowStatus("");
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

namespace {

// Kept free on the folder's volume by an unpacking: a disk filled to its last
// byte fails the system and the other programs too.
const ULONGLONG kUnpackReserve = 16ull << 20;

// What the folder's volume can take from an unpacking.
ULONGLONG UsableBytes(const CString& folder)
{
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr))
        return 0;
    return available.QuadPart > kUnpackReserve ? available.QuadPart - kUnpackReserve : 0;
}

bool IsThere(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// True when a level of the path below the folder is already there as a link
// or junction: what goes through it would land outside the folder.
bool LeadsThroughLink(const std::wstring& folder, const std::wstring& relative)
{
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find(L'\\', start);
        std::wstring level = folder + L"\\" + (slash == std::wstring::npos ? relative : relative.substr(0, slash));
        DWORD attributes = ::GetFileAttributesW(level.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;  // made by the unpacking itself, as a plain folder
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
        if (slash == std::wstring::npos)
            return false;
        start = slash + 1;
    }
}

// Why an entry is left out, in the words a tar.gz member's refusal takes.
TarRefusal RefusalOf(ZipEntryProblem problem)
{
    switch (problem) {
    case kZipEntryLink:
        return kTarRefusedLink;
    case kZipEntryEncrypted:
        return kTarRefusedEncrypted;
    case kZipEntryZip64:
        return kTarRefusedZip64;
    default:
        return kTarRefusedMethod;
    }
}

}  // namespace

CString CUncompressDlg::Folder() const
{
    CString folder = m_strTarget;
    folder.TrimRight('\\');
    return folder;
}

int CUncompressDlg::CheckPlan(LPCSTR archive, std::vector<UnpackEntry>& entries, TarRefusedList* refused)
{
    const CString folder = Folder();
    const std::wstring wideFolder = WideFromAnsi(folder);
    ULONGLONG total = 0;
    std::vector<std::wstring> existing;
    // Two entries whose names differ only in case are one file here: the
    // later one finds the earlier there, as it would a file of the user's.
    std::set<std::wstring> names;
    for (UnpackEntry& entry : entries) {
        if (LeadsThroughLink(wideFolder, entry.path)) {
            entry.skip = true;
            if (refused)
                refused->Add(CodePageFromWide(entry.stored, CP_UTF8), kTarRefusedThroughLink);
            continue;
        }
        if (entry.folder)
            continue;
        total += entry.size;
        std::wstring name = entry.path;
        if (!name.empty())
            ::CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
        bool again = !names.insert(name).second;
        if (again || IsThere(wideFolder + L"\\" + entry.path))
            existing.push_back(entry.path);
    }
    ULONGLONG usable = UsableBytes(folder);
    if (total > usable) {
        ShowNoRoom(archive, total, usable);
        return IDCANCEL;
    }
    if (existing.empty())
        return IDNO;
    // Nothing of the user's is replaced unasked: Yes replaces them, No keeps
    // them and unpacks the rest, Cancel leaves this archive alone.
    // The entries by the names they take on disk, which the ANSI code page
    // may not hold.
    std::wstring text = WideFromAnsi(CString(archive) + ":" + UITranslate("These files are in the folder already:"));
    AppendList(text, existing);
    text += WideFromAnsi(CString("\n") + UITranslate("Replace them? (No keeps them and unpacks the rest.)"));
    int answer = Ask(text, MB_YESNOCANCEL | MB_ICONQUESTION);
    return answer == IDYES ? IDYES : answer == IDNO ? IDNO : IDCANCEL;
}

void CUncompressDlg::ShowNoRoom(LPCSTR archive, ULONGLONG needed, ULONGLONG usable)
{
    ShowError(CString(archive) + ":" + UITranslate("There is not enough free space in the folder to unpack this archive!") +
              "\n" + UITranslate("It holds") + " " + CUILocaleInfo::Get()->FormatFileSize(needed) + ", " + UITranslate("the disk can take") + " " +
              CUILocaleInfo::Get()->FormatFileSize(usable) + ".");
}

bool CUncompressDlg::ExtractZip(LPCSTR archive)
{
    try {
        m_zip.Open(archive, CZipArchive::openReadOnly);
        // Every entry is weighed and placed before anything is written.
        const CString folder = Folder();
        const size_t folderLength = WideFromAnsi(folder).size();
        std::vector<UnpackEntry> entries;
        // Refused entries by their UTF-8 names, as a tar.gz member's are.
        TarRefusedList refused;
        for (int i = 0; i < m_zip.GetEntryCount(); ++i) {
            CZipEntryHeader header;
            if (!m_zip.GetEntryInfo(header, i))
                continue;
            // Named as the archive stores it, as a tar.gz member is.
            const std::wstring stored = m_zip.GetStoredName(i);
            const std::string storedUtf8 = CodePageFromWide(stored, CP_UTF8);
            ZipEntryProblem problem = m_zip.EntryProblem(i);
            if (problem != kZipEntryFine) {
                refused.Add(storedUtf8, RefusalOf(problem));
                continue;
            }
            EntryLevel why;
            std::wstring target = CZipArchive::SafeTarget(folder, m_zip.GetEntryName(i), &why);
            if (target.empty()) {
                refused.Add(storedUtf8, why == kEntryLevelOutside ? kTarRefusedOutside : kTarRefusedName);
                continue;
            }
            // "./": the folder itself, already there.
            if (target.size() <= folderLength)
                continue;
            if (!CZipArchive::TargetFits(folder, target, header.IsDirectory())) {
                refused.Add(storedUtf8, kTarRefusedTooLong);
                continue;
            }
            entries.push_back({target.substr(folderLength + 1), stored, header.m_uUncomprSize,
                               header.IsDirectory(), i, false});
        }
        int plan = CheckPlan(archive, entries, &refused);
        if (plan == IDCANCEL) {
            m_zip.Close();
            return false;
        }
        bool whole = true;
        for (const UnpackEntry& entry : entries) {
            if (StopAsked())
                break;
            // A file kept by the user's answer, or one come since the question.
            if (entry.skip || (plan != IDYES && !entry.folder && IsThere(WideFromAnsi(folder) + L"\\" + entry.path)))
                continue;
            if (m_zip.ExtractEntry(entry.index, folder, 0xFFFF))
                continue;
            if (m_zip.IsClosed())
                return false;
            // A level of its path became a link after the entries were weighed.
            if (m_zip.LastEntryThroughLink() || m_zip.LastEntryTooLong()) {
                refused.Add(CodePageFromWide(entry.stored, CP_UTF8),
                            m_zip.LastEntryTooLong() ? kTarRefusedTooLong : kTarRefusedThroughLink);
                continue;
            }
            if (m_zip.LastEntryProblem() != kZipEntryFine) {
                refused.Add(CodePageFromWide(entry.stored, CP_UTF8), RefusalOf(m_zip.LastEntryProblem()));
                continue;
            }
            // An entry that could not be written (a read-only file in the
            // way, a folder that cannot be made): the others still come out.
            whole = false;
        }
        m_zip.Close();
        ReportRefused(archive, refused);
        if (!whole && !StopAsked())
            ShowError(CString(archive) + ":" + UITranslate("Error!"));
        return whole;
    } catch (CException* error) {
        m_zip.Close(true);
        ReportZipError(error, archive);
        return false;
    }
}

bool CUncompressDlg::ExtractTgz(LPCSTR archive, PlayerEngine* engine)
{
    if (!engine) {
        ShowError(CString(archive) + ":" + UITranslate("Error!"));
        return false;
    }
    // The headers say what comes out: read whole before a byte is written.
    const CString folder = Folder();
    ULONGLONG usable = UsableBytes(folder);
    TarArchive tar;
    std::vector<TarArchive::PlannedEntry> planned;
    int read = tar.PlanTree(archive, static_cast<LPCSTR>(folder), usable, &planned);
    if (read == kTarNoRoom) {
        ShowNoRoom(archive, tar.Totals().bytes, usable);
        return false;
    }
    if (read != kTarOk) {
        ShowError(CString(archive) + ":" + UITranslate("Error!"));
        ShowStatus("");
        return false;
    }
    // The names are UTF-8: looked for in the folder and shown by their own
    // characters.
    std::vector<UnpackEntry> entries;
    for (const TarArchive::PlannedEntry& p : planned) {
        std::wstring path;
        WideFromCodePage(p.path, CP_UTF8, &path);
        entries.push_back({path, path, p.size, p.folder, -1, false});
    }
    // Refusals are named once, from the unpacking, which meets them again.
    int plan = CheckPlan(archive, entries, nullptr);
    if (plan == IDCANCEL)
        return false;
    bool done = engine->ExtractArchive(archive, folder, usable, plan == IDYES, [this] { return !StopAsked(); });
    // Stopped: nothing came out, nothing to tell.
    if (!done && engine->ArchiveResult() == kTarStopped)
        return false;
    ReportRefused(archive, engine->ArchiveRefused());
    if (!done) {
        if (engine->ArchiveResult() == kTarNoRoom)
            ShowNoRoom(archive, tar.Totals().bytes, UsableBytes(folder));
        else
            ShowError(CString(archive) + ":" + UITranslate("Error!"));
        ShowStatus("");
    }
    return done;
}

void CUncompressDlg::ReportRefused(LPCSTR archive, const TarRefusedList& refused)
{
    if (refused.total == 0)
        return;
    // The names (UTF-8) by their own characters, which the ANSI code page
    // may not hold.
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < refused.listed.size() && i < 20; ++i) {
        std::wstring name;
        WideFromCodePage(refused.listed[i].name, CP_UTF8, &name);
        if (name.size() > 120) {
            // A character beyond UTF-16's first plane is cut whole.
            const bool pair = name[116] >= 0xD800 && name[116] <= 0xDBFF;
            name = name.substr(0, pair ? 116 : 117) + L"...";
        }
        lines.push_back(name + WideFromAnsi(CString(" (") + UITranslate(TarRefusalText(refused.listed[i].why)) + ")"));
    }
    std::wstring text = WideFromAnsi(CString(archive) + ":" + UITranslate("These entries were left out:"));
    AppendList(text, lines, refused.total);
    ShowError(text);
}
