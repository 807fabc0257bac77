#include "TestEnv.h"

#include "HostTool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#include <shlwapi.h>
#include "MessageBoxSeam.h"
#else
#include <unistd.h>
#include <ftw.h>
#endif

namespace kova::testing {

namespace {

#ifdef _WIN32
std::mutex g_boxLock;
std::condition_variable g_boxShown;
std::vector<RecordedMessageBox> g_boxes;
int g_answer = IDOK;

int RecordMessageBox(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_boxes.push_back({text ? text : "", caption ? caption : "", type, owner, wide ? wide : L""});
    g_boxShown.notify_all();
    return g_answer;
}

void RemoveTree(const std::string& dir)
{
    // SHFileOperation needs a double-NUL-terminated list and must never prompt.
    std::string from = dir;
    if (!from.empty() && from.back() == '\\')
        from.pop_back();
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

class Environment {
public:
    Environment()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        char name[64];
        std::snprintf(name, sizeof name, "kova-test-%lu-%lu\\", GetCurrentProcessId(), GetTickCount());
        parent_ = temp;
        dir_ = parent_ + name;
        CreateDirectoryA(dir_.c_str(), nullptr);
        SetCurrentDirectoryA(dir_.c_str());
        // A temporary folder of this process's own: the application clears
        // its temporary names at start, and every test process shares one
        // Wine prefix, so a fixture starting up in another process deleted the
        // file a conversion here was writing.
        std::string ownTemp = dir_ + "temp";
        CreateDirectoryA(ownTemp.c_str(), nullptr);
        for (const char* variable : {"TMP", "TEMP"}) {
            SetEnvironmentVariableA(variable, ownTemp.c_str());
            _putenv((std::string(variable) + "=" + ownTemp).c_str());
        }

        std::snprintf(name, sizeof name, "Software\\KovaTests\\%lu-%lu", GetCurrentProcessId(), GetTickCount());
        scratchKeyName_ = name;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &scratchKey_, nullptr) == ERROR_SUCCESS)
            RegOverridePredefKey(HKEY_CURRENT_USER, scratchKey_);

        KovaSetMessageBoxHandler(RecordMessageBox);
    }

    ~Environment()
    {
        // The recording handler stays: a box shown by a thread that outlives the
        // tests must never become a real one nobody can close.
        if (scratchKey_) {
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
            RegCloseKey(scratchKey_);
            SHDeleteKeyA(HKEY_CURRENT_USER, scratchKeyName_.c_str());
        }
        if (!std::getenv("KOVA_KEEP_TEST_FILES")) {
            // Out of the folder wherever a test went inside it: a folder that
            // is the current one cannot be removed (only its contents went).
            SetCurrentDirectoryA(parent_.c_str());
            RemoveTree(dir_);
            // The shell's removal takes nothing when one entry refuses (a
            // pipe or a link into /proc made as hostile input, a simulated
            // program still ending): the host removes what it left, or every
            // run would leave its folder in the prefix for good, and each
            // folder tree opened through the temporary folder lists them all.
            if (GetFileAttributesA(dir_.c_str()) != INVALID_FILE_ATTRIBUTES)
                RemoveHostTree(dir_, 10000);
        }
    }

    const std::string& dir() const { return dir_; }

    // Empties the scratch key that stands for HKEY_CURRENT_USER: each case
    // starts from the settings a new user has, as it did in a process of its
    // own. Wine keeps its own state there too (the sound drivers' list of
    // devices, written once per process): that stays, or every sound device
    // opened after the first reset fails.
    void ClearRegistry()
    {
        if (scratchKey_)
            ClearKeyExcept(scratchKey_, "Software\\Wine");
    }

private:
    // Deletes every value and subkey of `key` but the path `keep` below it.
    static void ClearKeyExcept(HKEY key, const std::string& keep)
    {
        std::string::size_type cut = keep.find('\\');
        std::string head = keep.substr(0, cut);
        char name[16384];  // the longest key or value name the registry allows, and its end
        for (DWORD index = 0;;) {
            DWORD length = sizeof name;
            if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            if (lstrcmpiA(name, head.c_str()) == 0) {
                HKEY child = nullptr;
                if (cut != std::string::npos &&
                    RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS) {
                    ClearKeyExcept(child, keep.substr(cut + 1));
                    RegCloseKey(child);
                }
                ++index;
            } else if (SHDeleteKeyA(key, name) != ERROR_SUCCESS) {
                ++index;  // never again: the walk would not end
            }
        }
        for (DWORD index = 0;;) {
            DWORD length = sizeof name;
            if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            if (RegDeleteValueA(key, name) != ERROR_SUCCESS)
                ++index;
        }
    }

    std::string parent_;  // the temporary folder the scratch folder is made in
    std::string dir_;
    std::string scratchKeyName_;
    HKEY scratchKey_ = nullptr;
};
#else
class Environment {
public:
    Environment()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kova-test-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            dir_ = std::string(buf.data()) + "/";
            if (chdir(dir_.c_str()) != 0)
                std::perror("chdir");
        }
    }

    ~Environment()
    {
        if (!dir_.empty() && !std::getenv("KOVA_KEEP_TEST_FILES")) {
            nftw(dir_.c_str(),
                 [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
                 16, FTW_DEPTH | FTW_PHYS);
        }
    }

    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};
#endif

Environment& Env()
{
    static Environment env;
    return env;
}

}  // namespace

const std::string& ScratchDir()
{
    return Env().dir();
}

std::string ScratchPath(const std::string& name)
{
    return ScratchDir() + name;
}

namespace {
bool WriteOpened(FILE* f, const std::string& bytes)
{
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string ReadOpened(FILE* f)
{
    std::string out;
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}
}  // namespace

bool WriteFile(const std::string& path, const std::string& bytes)
{
    return WriteOpened(std::fopen(path.c_str(), "wb"), bytes);
}

std::string ReadFile(const std::string& path)
{
    return ReadOpened(std::fopen(path.c_str(), "rb"));
}

#ifdef _WIN32
bool WriteFile(const std::wstring& path, const std::string& bytes)
{
    return WriteOpened(_wfopen(path.c_str(), L"wb"), bytes);
}

std::string ReadFile(const std::wstring& path)
{
    return ReadOpened(_wfopen(path.c_str(), L"rb"));
}
#endif

namespace {
char g_waitNote[512];
std::atomic<long long> g_waitNoteAt{0};

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void SetWaitNote(const char* text)
{
    std::snprintf(g_waitNote, sizeof g_waitNote, "%s", text ? text : "");
    g_waitNoteAt = text ? NowMs() : 0;
}

const char* WaitNote()
{
    return g_waitNote;
}

long long WaitNoteAgeMs()
{
    long long at = g_waitNoteAt;
    return at ? NowMs() - at : -1;
}

void ResetBetweenCases()
{
    SetWaitNote(nullptr);
    const std::string& dir = Env().dir();
#ifdef _WIN32
    SetCurrentDirectoryA(dir.c_str());
    Env().ClearRegistry();
    KovaSetMessageBoxHandler(RecordMessageBox);
    ClearMessageBoxes();
    SetMessageBoxAnswer(IDOK);
#else
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        std::perror("chdir");
#endif
}

#ifdef _WIN32
std::vector<RecordedMessageBox> MessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    return g_boxes;
}

bool WaitForMessageBoxes(size_t count, unsigned long boundMs)
{
    std::unique_lock<std::mutex> lock(g_boxLock);
    return g_boxShown.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return g_boxes.size() >= count; });
}

void ClearMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_boxes.clear();
}

void SetMessageBoxAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_answer = answer;
}
#endif

}  // namespace kova::testing
