// Kova.exe as the user starts it. scripts/kova-wine-fresh runs this program
// in a fresh copy of the test prefix with a wineserver of its own, so the
// instance mutex, the registry and the tray are this run's alone. Every wait
// is the shared bounded wait (Pump.h) on a process or a window.
#include "CodePages.h"
#include "audrel.h"
#include "startup/SingleInstance.h"

#include "Pump.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

namespace {

const char kKey[] = "Software\\KOVA\\KOVA";
const DWORD kStartBound = 40000;

std::string ModuleFolder()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1);
}

void SetInt(const char* section, const char* name, DWORD value)
{
    std::string key = std::string(kKey) + "\\" + section;
    ::SHSetValueA(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &value, sizeof value);
}

void SetText(const char* name, const std::string& value)
{
    std::string key = std::string(kKey) + "\\Settings";
    ::SHSetValueA(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// -1 when the value is missing.
long long GetInt(const char* name)
{
    std::string key = std::string(kKey) + "\\Settings";
    DWORD value = 0, size = sizeof value, type = 0;
    if (::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, &type, &value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return -1;
    return static_cast<int>(value);
}

std::string GetText(const char* name)
{
    std::string key = std::string(kKey) + "\\Settings";
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    if (::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, nullptr, value, &size) != ERROR_SUCCESS)
        return std::string();
    return value;
}

bool HasValue(const char* name)
{
    std::string key = std::string(kKey) + "\\Settings";
    return ::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

HWND PublishedWindow()
{
    long long value = GetInt("Phand");
    return value > 0 ? reinterpret_cast<HWND>(static_cast<INT_PTR>(value)) : nullptr;
}

struct FindByText {
    const char* text;
    const char* cls;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND hwnd, LPARAM param)
{
    auto* find = reinterpret_cast<FindByText*>(param);
    char text[64] = "", cls[64] = "";
    ::GetWindowTextA(hwnd, text, sizeof text);
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpA(text, find->text) == 0 && lstrcmpiA(cls, find->cls) == 0) {
        find->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The rows of a workspace list of the main window; -1 when it is not found.
int WorkspaceRows(HWND frame, const char* title)
{
    FindByText find = {title, WC_LISTVIEWA, nullptr};
    ::EnumChildWindows(frame, MatchChild, reinterpret_cast<LPARAM>(&find));
    if (!find.found)
        return -1;
    DWORD_PTR count = 0;
    // A bound for a busy program, not a hung one: right after its start an
    // emulated 32-bit Kova was seen busy for over 2 s.
    if (!::SendMessageTimeoutA(find.found, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 10000, &count))
        return -1;
    return static_cast<int>(count);
}

// Whether a workspace list shows the file types' small icons.
bool WorkspaceHasIcons(HWND frame, const char* title)
{
    FindByText find = {title, WC_LISTVIEWA, nullptr};
    ::EnumChildWindows(frame, MatchChild, reinterpret_cast<LPARAM>(&find));
    DWORD_PTR list = 0;
    return find.found &&
           ::SendMessageTimeoutA(find.found, LVM_GETIMAGELIST, LVSIL_SMALL, 0, SMTO_ABORTIFHUNG, 10000, &list) &&
           list != 0;
}

// The items of the main window's folder tree; -1 when it is not found.
int FolderTreeItems(HWND frame)
{
    FindByText find = {"", WC_TREEVIEWA, nullptr};
    ::EnumChildWindows(frame, MatchChild, reinterpret_cast<LPARAM>(&find));
    DWORD_PTR count = 0;
    if (!find.found || !::SendMessageTimeoutA(find.found, TVM_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 10000, &count))
        return -1;
    return static_cast<int>(count);
}

// The data of a WAV file's "data" chunk; empty when there is none yet.
std::string WavData(const std::string& bytes)
{
    for (size_t at = 12; at + 8 <= bytes.size();) {
        unsigned size;
        memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0)
            return at + 8 + size <= bytes.size() ? bytes.substr(at + 8, size) : std::string();
        at += 8 + size + (size & 1);
    }
    return std::string();
}

// A tone as an MP3, written through the conversion library.
bool WriteToneMp3(const std::string& path, int seconds)
{
    CAudrel audrel;
    audrel.initInformat();
    audrel.informat.rate = 44100;
    audrel.informat.size = kSizeWord;
    audrel.informat.encoding = kEncSigned;
    audrel.informat.channels = 2;
    if (audrel.WriteToFile(path.c_str()) != 0)
        return false;
    audrel.outformat.rate = 44100;
    audrel.outformat.channels = 2;
    audrel.outformat.size = kSizeWord;
    audrel.outformat.encoding = kEncSigned;
    if (audrel.PrepareToWrite(0, nullptr) != 0 || audrel.WriteAudioHeader() != 0)
        return false;
    std::vector<short> words(44100 * 2 * seconds);
    for (size_t i = 0; i < words.size(); i += 2)
        words[i] = words[i + 1] = static_cast<short>(9000 * std::sin((i / 2) * 2 * 3.14159265 * 523.0 / 44100));
    bool ok = audrel.WriteAudioData(words.data(), static_cast<int>(words.size())) >= 0;
    return audrel.EndWriting() == 0 && ok;
}

class Process {
public:
    ~Process()
    {
        // Only our own child, and only when a failed test left it running.
        if (info_.hProcess && ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(info_.hProcess, 99);
            ::WaitForSingleObject(info_.hProcess, 10000);
        }
        if (info_.hProcess) {
            ::CloseHandle(info_.hProcess);
            ::CloseHandle(info_.hThread);
        }
    }
    bool Start(const std::string& program, const std::string& arguments)
    {
        std::string line = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return ::CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &info_) != 0;
    }
    // The exit code, or -1 when it still runs after ms.
    long Wait(DWORD ms)
    {
        if (!PumpUntilSignalled(info_.hProcess, ms))
            return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<long>(code);
    }
    HANDLE handle() const { return info_.hProcess; }
    DWORD id() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_ = {};
};

// The visible top-level windows of the process, with a dialog's texts: what
// holds a close that did not come, said when it did not.
struct ShownSearch {
    DWORD process;
    std::string text;
};

BOOL CALLBACK AddStaticText(HWND child, LPARAM param)
{
    char text[256] = "", cls[16] = "";
    ::GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && ::GetWindowTextA(child, text, sizeof text) > 0)
        reinterpret_cast<ShownSearch*>(param)->text += std::string(" | ") + text;
    return TRUE;
}

BOOL CALLBACK AddShownWindow(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<ShownSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->process || !::IsWindowVisible(hwnd))
        return TRUE;
    char cls[64] = "", title[256] = "";
    ::GetClassNameA(hwnd, cls, sizeof cls);
    ::GetWindowTextA(hwnd, title, sizeof title);
    search->text += std::string("\n  ") + cls + " \"" + title + "\"";
    ::EnumChildWindows(hwnd, AddStaticText, param);
    return TRUE;
}

std::string ShownWindows(DWORD process)
{
    ShownSearch search = {process, ""};
    ::EnumWindows(AddShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.text.empty() ? " none" : search.text;
}

// The drives the system lists, which the folder tree shows under My Computer:
// a start folder on none of them cannot be opened ("No path:").
std::string DriveLetters()
{
    std::string letters;
    const DWORD drives = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i))
            letters += static_cast<char>('A' + i);
    return letters.empty() ? "none" : letters;
}

class KovaInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kova reads the real HKEY_CURRENT_USER of this prefix, not the test's scratch key.
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        SetInt("Settings", "ShowGuide", 0);
        SetInt("Tip", "StartUpShow", 0);
        SetInt("Settings", "ClaimType", 0);
        SetText("DefaultDevice", "WfileOutputDevice");

        // Every Kova this case starts marks its start-up's steps here: a
        // close that does not come says how far the start had got.
        trace_ = ScratchDir() + "startup-trace.txt";
        ::DeleteFileA(trace_.c_str());
        ::SetEnvironmentVariableA("KOVA_STARTUP_TRACE", trace_.c_str());

        // A program folder of its own: the list files live beside the program.
        folder_ = ScratchDir() + "kova\\";
        ASSERT_NO_FATAL_FAILURE(InstallInto(WideFromAnsi(folder_.c_str())));
        program_ = folder_ + "Kova.exe";
    }

    // Kova, its texts, its libraries and the player window's default theme
    // copied into the folder (a path ending in "\\"), as a user installs it.
    void InstallInto(const std::wstring& to)
    {
        const std::wstring from = WideFromAnsi(ModuleFolder().c_str());
        for (const wchar_t* sub : {L"", L"nls", L"layout"})
            ::CreateDirectoryW((to + sub).c_str(), nullptr);
        std::vector<std::wstring> files = {L"Kova.exe", L"nls.ini", L"nls\\en.txt", L"layout\\Kova.dat"};
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW((from + L"*.dll").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                files.push_back(found.cFileName);
            while (::FindNextFileW(find, &found));
            ::FindClose(find);
        }
        for (const std::wstring& file : files)
            ASSERT_TRUE(::CopyFileW((from + file).c_str(), (to + file).c_str(), FALSE)) << CodePageFromWide(file, CP_UTF8);
    }

    // The first instance, ready: its published window answers.
    HWND StartFirst(Process& kova, const std::string& arguments = "")
    {
        if (!kova.Start(program_, arguments))
            return nullptr;
        HWND hwnd = nullptr;
        bool ended = false;
        // One answer ends the wait and is not asked for again: start-up's
        // last steps (the folder tree's fill) run once the window has
        // answered, and an emulated 32-bit Kova is busy with them for over a
        // second. A start that ends before answering fails at once.
        bool answered = PumpUntil(
            [&] {
                hwnd = PublishedWindow();
                if (hwnd && IsInstanceWindowReady(hwnd, 1000))
                    return true;
                ended = ::WaitForSingleObject(kova.handle(), 0) == WAIT_OBJECT_0;
                return ended;
            },
            kStartBound);
        return answered && !ended ? hwnd : nullptr;
    }

    // The window shows when the splash ends, after the finishing steps (icons,
    // skin, the tree's fill): as long a bound as the start's own, since an
    // emulated 32-bit Kova on a loaded machine took over 10 s for them after
    // its first answer.
    bool WaitShownMaximized(HWND hwnd, DWORD ms = kStartBound)
    {
        return PumpUntil([&] { return ::IsWindowVisible(hwnd) && ::IsZoomed(hwnd); }, ms);
    }

    long Close(Process& kova, HWND hwnd)
    {
        ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
        const long code = kova.Wait(30000);
        if (code == -1)
            std::fprintf(stderr,
                         "Kova still runs 30 s after WM_CLOSE; its windows:%s\nthe session's drives: %s\n"
                         "the case's start-up steps:\n%s",
                         ShownWindows(kova.id()).c_str(), DriveLetters().c_str(), ReadFile(trace_).c_str());
        return code;
    }

    std::string Tone(const std::string& name)
    {
        std::string path = ScratchDir() + name;
        if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            EXPECT_TRUE(WriteToneMp3(path, 2));
        }
        return path;
    }

    std::string folder_, program_, trace_;
};

TEST_F(KovaInstance, StartsMaximizedAnswersAndSavesItsWorkspaceOnClose)
{
    struct Case {
        int activeTab;  // stored before the start; -2: none
        int saved;
    } cases[] = {{-2, 0}, {1, 1}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeTab);
        ::SHDeleteValueA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Settings").c_str(), "ActiveTabView");
        if (c.activeTab != -2)
            SetInt("Settings", "ActiveTabView", static_cast<DWORD>(c.activeTab));
        std::string favorite = Tone("favorite.mp3");
        ASSERT_TRUE(WriteFile(folder_ + "kvfavorite.m3u", favorite + "\r\n"));
        // The start folder: the program's own.
        std::string start = folder_.substr(0, folder_.size() - 1);
        SetText("FixedLocation", start);

        Process kova;
        HWND hwnd = StartFirst(kova);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_TRUE(WaitShownMaximized(hwnd));
        EXPECT_EQ(WorkspaceRows(hwnd, "Favorites"), 1);
        // The tree is filled, down to the start folder, and the lists have
        // their icons once the window shows.
        EXPECT_GT(FolderTreeItems(hwnd), 1);
        EXPECT_TRUE(WorkspaceHasIcons(hwnd, "Favorites"));
        EXPECT_EQ(Close(kova, hwnd), 0);
        EXPECT_EQ(lstrcmpiA(GetText("Working_directory").c_str(), start.c_str()), 0) << GetText("Working_directory");

        EXPECT_EQ(GetInt("ActiveTabView"), c.saved);
        EXPECT_TRUE(HasValue("Working_directory"));
        EXPECT_EQ(GetInt("RepeatMode"), 0);
        EXPECT_EQ(GetInt("ShuffleMode"), 0);
        EXPECT_NE(GetInt("ShowPlayer"), -1);
        EXPECT_EQ(GetInt("Phand"), 0);
        // The favorites were written back to their list file.
        EXPECT_NE(ReadFile(folder_ + "kvfavorite.m3u").find(favorite), std::string::npos);
    }
}

TEST_F(KovaInstance, WithoutASplashTheWindowShowsWithItsFoldersAndIcons)
{
    Process kova;
    HWND hwnd = StartFirst(kova, "/automation");
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitShownMaximized(hwnd));
    EXPECT_GT(FolderTreeItems(hwnd), 1);
    EXPECT_TRUE(WorkspaceHasIcons(hwnd, "Playlist"));
    EXPECT_EQ(Close(kova, hwnd), 0);
}

// Kova copied into a folder the ANSI code page cannot name: it starts, and
// the folder it gives its player for the themes (Home) is the program's own.
TEST_F(KovaInstance, StartsFromAFolderNamedBeyondTheCodePage)
{
    const std::wstring folder = WideFromAnsi(ScratchDir().c_str()) + L"\u041a\u043e\u0432\u0430\\";  // Cyrillic
    ASSERT_NO_FATAL_FAILURE(InstallInto(folder));
    WCHAR shortForm[MAX_PATH] = L"";
    ASSERT_NE(::GetShortPathNameW((folder + L"Kova.exe").c_str(), shortForm, MAX_PATH), 0u);
    program_ = CodePageFromWide(shortForm, CP_ACP);

    Process kova;
    HWND hwnd = StartFirst(kova, "/automation");
    ASSERT_NE(hwnd, nullptr);
    const std::string home = GetText("Home");
    WCHAR reached[MAX_PATH] = L"";
    EXPECT_NE(::GetLongPathNameW(WideFromAnsi(home.c_str()).c_str(), reached, MAX_PATH), 0u) << home;
    EXPECT_EQ(std::wstring(reached) + L"\\", folder) << home;
    EXPECT_EQ(Close(kova, hwnd), 0);
}

TEST_F(KovaInstance, FileOnTheCommandLinePlaysWithTheExplorerHidden)
{
    std::string tone = Tone("tone.mp3");
    std::string expected = ScratchDir() + "tone.raw";
    Process harness;
    ASSERT_TRUE(harness.Start(ModuleFolder() + "kova_harness.exe", "mpeg \"" + tone + "\" \"" + expected + "\""));
    ASSERT_EQ(harness.Wait(30000), 0);
    std::string pcm = ReadFile(expected);
    ASSERT_FALSE(pcm.empty());

    Process kova;
    HWND hwnd = StartFirst(kova, "\"" + tone + "\"");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return WorkspaceRows(hwnd, "Playlist") == 1; }, 10000));
    std::string output = tone + ".out.wav";
    EXPECT_TRUE(PumpUntil([&] { return WavData(ReadFile(output)).size() == pcm.size(); }, 30000));
    EXPECT_TRUE(WavData(ReadFile(output)) == pcm);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_EQ(WorkspaceRows(hwnd, "Playlist"), 1);
    // The hidden explorer's folders are there for the user who shows it.
    EXPECT_TRUE(PumpUntil([&] { return FolderTreeItems(hwnd) > 1; }, 10000));
    EXPECT_EQ(Close(kova, hwnd), 0);
}

TEST_F(KovaInstance, SecondInstancesHandOverAndEnd)
{
    Process first;
    HWND hwnd = StartFirst(first);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitShownMaximized(hwnd));

    // Without a file the running window comes back maximized.
    ::ShowWindow(hwnd, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !::IsZoomed(hwnd); }, 5000));
    Process plain;
    ASSERT_TRUE(plain.Start(program_, ""));
    EXPECT_EQ(plain.Wait(30000), 0);
    EXPECT_TRUE(WaitShownMaximized(hwnd));

    // Five at once: every file arrives.
    std::vector<Process> others(5);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(others[i].Start(program_, "\"" + Tone("hand" + std::to_string(i) + ".mp3") + "\""));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(others[i].Wait(60000), 0) << i;
    EXPECT_TRUE(PumpUntil([&] { return WorkspaceRows(hwnd, "Playlist") == 5; }, 10000));
    EXPECT_EQ(WorkspaceRows(hwnd, "Playlist"), 5);
    EXPECT_EQ(Close(first, hwnd), 0);
}

// A stand-in for a window that Phand still names after its program is gone.
struct Stranger {
    static int handOvers;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kMsgPlayHandOver)
            ++handOvers;
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
};
int Stranger::handOvers = 0;

TEST_F(KovaInstance, AStaleWindowIsNeverSentTheFileAndTheSecondEndsInItsBound)
{
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    ASSERT_NE(mutex, nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Stranger::Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KovaStranger";
    ::RegisterClassA(&wc);
    HWND stranger = ::CreateWindowA("KovaStranger", "stranger", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    SetInt("Settings", "Phand", static_cast<DWORD>(reinterpret_cast<INT_PTR>(stranger)));

    Process second;
    ASSERT_TRUE(second.Start(program_, "\"" + Tone("tone.mp3") + "\""));
    EXPECT_EQ(second.Wait(40000), 0);
    EXPECT_EQ(Stranger::handOvers, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<INT_PTR>(GetInt("Phand"))), stranger);
    ::DestroyWindow(stranger);
    ::CloseHandle(mutex);
}

// The first dialog box of the process showing this text, or null.
struct BoxSearch {
    DWORD process;
    const char* text;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD process = 0;
    char cls[16] = "";
    ::GetWindowThreadProcessId(hwnd, &process);
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (process != search->process || lstrcmpA(cls, "#32770") != 0 || !::IsWindowVisible(hwnd))
        return TRUE;
    FindByText inner = {search->text, "Static", nullptr};
    ::EnumChildWindows(hwnd, MatchChild, reinterpret_cast<LPARAM>(&inner));
    if (!inner.found)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND FindBox(DWORD process, const char* text)
{
    BoxSearch search = {process, text, nullptr};
    ::EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Logging off: the system asks every window whether it may end the session
// and, on "Yes" to "Ready to Quit?", says it ends and then ends the program,
// which gets no WM_CLOSE. What a close keeps is kept all the same: the
// working folder, the Favorites written back, the active tab, the player's
// settings.
TEST_F(KovaInstance, EndingTheSessionKeepsWhatACloseKeeps)
{
    std::string start = ScratchDir() + "start";
    ::CreateDirectoryA(start.c_str(), nullptr);
    SetInt("Settings", "FromFixLocation", 1);
    SetText("FixedLocation", start);
    std::string favorite = Tone("favorite.mp3");
    // Not as Kova writes a list: a list written back reads otherwise.
    ASSERT_TRUE(WriteFile(folder_ + "kvfavorite.m3u", "#EXTM3U\n" + favorite + "\n"));
    Process kova;
    HWND hwnd = StartFirst(kova);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitShownMaximized(hwnd));
    ASSERT_EQ(WorkspaceRows(hwnd, "Favorites"), 1);
    for (const char* name : {"Working_directory", "ActiveTabView", "ShowPlayer", "RepeatMode"})
        ::SHDeleteValueA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Settings").c_str(), name);

    DWORD_PTR mayEnd = 0;
    bool answered = false;
    std::thread system([&] {
        answered = ::SendMessageTimeoutA(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 30000,
                                         &mayEnd) != 0;
    });
    HWND box = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (box = FindBox(kova.id(), "Ready to Quit?")) != nullptr; }, 15000));
    if (box)
        ::PostMessageA(box, WM_COMMAND, IDYES, 0);
    system.join();
    ASSERT_TRUE(answered);
    EXPECT_NE(mayEnd, 0u);
    DWORD_PTR ignored = 0;
    ASSERT_NE(::SendMessageTimeoutA(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 30000, &ignored), 0);
    // What the system does next.
    ::TerminateProcess(kova.handle(), 0);
    EXPECT_NE(kova.Wait(10000), -1);

    std::string key = std::string(kKey) + "\\Settings";
    char folder[MAX_PATH] = "";
    DWORD size = sizeof folder;
    EXPECT_EQ(::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), "Working_directory", nullptr, folder, &size),
              ERROR_SUCCESS);
    EXPECT_STRCASEEQ(folder, start.c_str());
    EXPECT_EQ(GetInt("ActiveTabView"), 0);
    EXPECT_NE(GetInt("ShowPlayer"), -1);
    EXPECT_EQ(GetInt("RepeatMode"), 0);
    EXPECT_EQ(ReadFile(folder_ + "kvfavorite.m3u"), favorite + "\r\n");
}

// An instance started with a file hands it to itself as a second instance
// would, under the hand-over lock: a second instance that holds the lock has
// named its file in Pfile and sends 0x4CF, and the first plays that file and
// its own, not its own twice. Here the test holds the lock first, as such an
// instance, and a real second instance waits for it meanwhile.
TEST_F(KovaInstance, AnInstanceStartedWithAFileTakesItsTurnForPfile)
{
    std::string own = Tone("own.mp3"), handed = Tone("handed.mp3"), later = Tone("later.mp3");
    HANDLE lock = ::CreateMutexA(nullptr, TRUE, kHandOverLockName);
    ASSERT_NE(lock, nullptr);
    SetText("Pfile", handed);

    Process first;
    HWND hwnd = StartFirst(first, "\"" + own + "\"");
    ASSERT_NE(hwnd, nullptr);
    Process second;
    ASSERT_TRUE(second.Start(program_, "\"" + later + "\""));
    DWORD_PTR result = 0;
    EXPECT_NE(::SendMessageTimeoutA(hwnd, kMsgPlayHandOver, 0, 0, SMTO_BLOCK, 15000, &result), 0);
    ::ReleaseMutex(lock);
    ::CloseHandle(lock);

    EXPECT_EQ(second.Wait(40000), 0);
    EXPECT_TRUE(PumpUntil([&] { return WorkspaceRows(hwnd, "Playlist") == 3; }, 15000));
    EXPECT_EQ(WorkspaceRows(hwnd, "Playlist"), 3);
    EXPECT_EQ(Close(first, hwnd), 0);
}

// The rebar's toolbar bands: ids 4 (large) and 5 (small).
int ToolbarBands(HWND frame)
{
    HWND rebar = ::FindWindowExA(frame, nullptr, REBARCLASSNAMEA, nullptr);
    if (!rebar)
        return -1;
    int bands = 0;
    for (WPARAM id : {4, 5})
        if (::SendMessageA(rebar, RB_IDTOINDEX, id, 0) >= 0)
            ++bands;
    return bands;
}

TEST_F(KovaInstance, WindowAndToolbarCommands)
{
    Process kova;
    HWND hwnd = StartFirst(kova);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitShownMaximized(hwnd));

    ::SendMessageA(hwnd, WM_COMMAND, 32861, 0);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    ::SendMessageA(hwnd, WM_COMMAND, 32861, 0);
    EXPECT_TRUE(::IsWindowVisible(hwnd));

    long long onTop = GetInt("OnTop");
    ::SendMessageA(hwnd, WM_COMMAND, 32864, 0);
    EXPECT_EQ(GetInt("OnTop"), onTop == 1 ? 0 : 1);

    EXPECT_EQ(ToolbarBands(hwnd), 1);
    for (WPARAM command : {32909, 32909, 32906, 32906, 32906, 32909, 32909}) {
        ::SendMessageA(hwnd, WM_COMMAND, command, 0);
        int bands = ToolbarBands(hwnd);
        EXPECT_EQ(bands, GetInt("ShowToolBar") == 0 ? 0 : 1) << command;
    }
    EXPECT_EQ(Close(kova, hwnd), 0);

    SetInt("Settings", "ShowToolBar", 0);
    Process bare;
    hwnd = StartFirst(bare);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(ToolbarBands(hwnd), 0);
    EXPECT_EQ(Close(bare, hwnd), 0);
}

}  // namespace
