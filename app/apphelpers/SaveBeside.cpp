// Writing a file the user chose by way of a name beside it, and saying why
// when it was not written: Save As and the recorder's save.
#include "apphelpers/ProgramFiles.h"

#include "KovaApp.h"

#include "CodePages.h"

#include "helpers/PathHelpers.h"
#include "NameRules.h"
#include "TempNames.h"

#include <string>
#include <vector>

namespace {

ULONGLONG SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data)
{
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Why a copy into `made` failed, in the converter's words: the source could
// not be read, or the volume had no room for it (the shell's copy says
// neither).
LPCSTR CopyFailure(LPCSTR source, LPCSTR made)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    HANDLE in = ::CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return "The file cannot be read!";
    ::CloseHandle(in);
    if (!::GetFileAttributesExA(source, GetFileExInfoStandard, &data))
        return "The file cannot be read!";
    const ULONGLONG size = SizeOf(data);
    // What the failed copy left counts as free: it goes with the failure.
    ULONGLONG left = 0;
    if (::GetFileAttributesExA(made, GetFileExInfoStandard, &data))
        left = SizeOf(data);
    ULARGE_INTEGER available = {};
    if (::GetDiskFreeSpaceExA(GetParentFolder(made), &available, nullptr, nullptr) &&
        available.QuadPart + left < size + 4096)
        return "Write disk Error!";
    return "Create file error!";
}

}  // namespace

FileStamp StampOf(const char* path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        stamp.there = true;
        stamp.size = SizeOf(data);
        stamp.written = data.ftLastWriteTime;
    }
    return stamp;
}

bool SameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.there == b.there && a.size == b.size && ::CompareFileTime(&a.written, &b.written) == 0;
}

void KovaProgramFiles::ShowPathError(LPCSTR key, LPCSTR path)
{
    CString text;
    text.Format(UITranslate(key), path);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void KovaProgramFiles::ShowPathReason(LPCSTR path, LPCSTR key)
{
    CString text;
    text.Format("%s:%s", path, UITranslate(key));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

int KovaProgramFiles::CopyToSave(LPCSTR source, LPCSTR made, LPCSTR shown)
{
    if (CopyOneFile(source, made))
        return 1;
    ShowPathReason(shown, CopyFailure(source, made));
    return -1;
}

int KovaProgramFiles::SaveBeside(LPCSTR target, const std::function<int(LPCSTR made)>& write)
{
    SaveBesideRun run;
    const int begun = BeginSaveBeside(target, &run);
    if (begun <= 0)
        return begun;
    return EndSaveBeside(&run, write(run.made.c_str()));
}

int KovaProgramFiles::BeginSaveBeside(LPCSTR target, SaveBesideRun* run)
{
    char full[MAX_PATH] = "";
    const DWORD length = target ? ::GetFullPathNameA(target, MAX_PATH, full, nullptr) : 0;
    if (!length || length >= MAX_PATH)
        return -1;
    // A name the system takes for a device (NUL, COM1, with any extension)
    // is no file: what went there was gone, or went to a port. The one rule
    // for names that can be files here decides it.
    std::string unusable;
    if (!IsUsablePath(target, &unusable)) {
        ShowPathReason(target, "a name that cannot be a file here");
        return -2;
    }
    const DWORD attributes = ::GetFileAttributesA(full);
    run->target = full;
    run->replacing = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file or a folder of that name is not replaced.
    if (run->replacing && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        ShowPathError("%s cannot be changed.", full);
        return -2;
    }
    // The new file is made beside its place, on its volume, and takes the
    // name by a rename once it is whole: a file the user chose to replace is
    // replaced whole or not at all (a full disk, a failed conversion), and
    // one that another program put there or changed meanwhile is not written
    // over.
    run->before = StampOf(full);
    run->made = KovaMakeTempName(GetParentFolder(full), GetPathExt(full));
    // In a folder too deep for a name beside, a new file is written in place.
    run->beside = !run->made.empty();
    if (!run->beside && !run->replacing)
        run->made = full;
    if (run->made.empty()) {
        AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
        return -2;
    }
    // Noted before anything is there: a run that ends before the rename
    // leaves a name the next start knows as its own.
    if (run->beside)
        m_app.NoteWorkingFile(run->made.c_str());
    return 1;
}

int KovaProgramFiles::EndSaveBeside(SaveBesideRun* run, int result)
{
    if (!run->beside || run->made.empty())
        return result;
    const char* full = run->target.c_str();
    if (result > 0) {
        if (!SameStamp(run->before, StampOf(full))) {
            ShowPathError("%s was changed meanwhile and is left as it is.", full);
            result = -2;
        } else if (!::MoveFileExA(run->made.c_str(), full, run->replacing ? MOVEFILE_REPLACE_EXISTING : 0)) {
            // Without replace a file that came in the last moment stays too.
            AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
            result = -2;
        }
    }
    // A working file its writer still holds stays noted: the next start
    // removes it.
    if (result > 0 || ::DeleteFileA(run->made.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
        ::GetLastError() == ERROR_PATH_NOT_FOUND) {
        m_app.ForgetWorkingFile(run->made.c_str());
        run->made.clear();
    }
    return result;
}

namespace {

// The working files beside the users' files that a run took names for and
// has not placed or removed yet: each a value of this section, named by its
// path.
const char kWorkingFiles[] = "Working files";

}  // namespace

// In the registry only: a profile file would be one more file in the
// system's folder, for a note. The registry keeps its value names in UTF-16,
// so a path the ANSI code page cannot hold is noted as it is and read back
// the same; a note made by its ANSI form reads back as that form's wide one.
void CKovaApp::NoteWorkingFile(LPCWSTR path)
{
    if (HKEY key = m_pszRegistryKey ? GetSectionKey(kWorkingFiles) : nullptr) {
        ::RegSetValueExW(key, path, 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(WCHAR));
        ::RegCloseKey(key);
    }
}

void CKovaApp::ForgetWorkingFile(LPCWSTR path)
{
    if (HKEY key = m_pszRegistryKey ? GetSectionKey(kWorkingFiles) : nullptr) {
        ::RegDeleteValueW(key, path);
        ::RegCloseKey(key);
    }
}

void CKovaApp::NoteWorkingFile(LPCSTR path)
{
    NoteWorkingFile(WideFromAnsi(path).c_str());
}

void CKovaApp::ForgetWorkingFile(LPCSTR path)
{
    ForgetWorkingFile(WideFromAnsi(path).c_str());
}

std::vector<std::wstring> CKovaApp::NotedWorkingFiles()
{
    std::vector<std::wstring> noted;
    HKEY key = m_pszRegistryKey ? GetSectionKey(kWorkingFiles) : nullptr;
    if (!key)
        return noted;
    for (DWORD index = 0;; ++index) {
        // A value name is at most 16383 characters.
        WCHAR name[16384];
        DWORD length = ARRAYSIZE(name);
        const LONG status = ::RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS)
            noted.push_back(name);
    }
    ::RegCloseKey(key);
    return noted;
}

int CKovaApp::DeleteLeftWorkingFiles()
{
    int removed = 0;
    for (const std::wstring& path : NotedWorkingFiles()) {
        // Only a file of the working files' own name: the note is Kova's, and
        // a note that is not a working name is nobody's to act on.
        const size_t slash = path.find_last_of(L'\\');
        const bool named = slash != std::wstring::npos && KovaIsTempName(path.c_str() + slash + 1);
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (named && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (!::DeleteFileW(path.c_str()))
                continue;  // held still: noted for the next start
            ++removed;
        }
        ForgetWorkingFile(path.c_str());
    }
    return removed;
}
