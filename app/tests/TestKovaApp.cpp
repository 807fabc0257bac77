/*
 * Holds the application object of the tests and the helpers that prepare their folders, directory
 * links and skin files. CaseFolder builds on RemoveScratchTree to give a case an empty folder. The
 * link helpers translate paths to Unix names and run ln or rm through RunUnix, then poll until the
 * file system shows the result.
 */
#include "TestKovaApp.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <string.h>

TestKovaApp theApp;

namespace {

// The settings live where the program keeps them, in the test's scratch
// HKEY_CURRENT_USER.
struct UseRegistry {
    // Runs before main, and after theApp's constructor, because objects of one source file are
    // constructed in the order they are defined.
    UseRegistry()
    {
        theApp.SetRegistryKey("KOVA");
    }
} useRegistry;

}  // namespace

void RemoveScratchTree(const std::string& path)
{
    // Nothing outside the scratch folder, whatever a fixture hands in.
    const std::string& scratch = kova::testing::ScratchDir();
    // A path as long as the scratch folder's is refused too, so the scratch folder itself cannot
    // be removed.
    if (path.size() <= scratch.size() || _strnicmp(path.c_str(), scratch.c_str(), scratch.size()) != 0)
        return;
    std::string from = path;
    // pFrom is a list of names ended by an empty one, so it needs a second NUL after the one
    // c_str() supplies.
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationA(&op);
}

std::string CaseFolder(const std::string& stem)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = stem;
    // Outside a running test there is no test info, and the stem alone names the folder.
    if (info) {
        name += '-';
        // A parameterised case's name holds '/'.
        for (const char* c = info->name(); *c; ++c)
            name += *c == '/' ? '-' : *c;
    }
    std::string path = ScratchPath(name);
    RemoveScratchTree(path);
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

namespace {

std::string UnixNameOf(const std::string& path)
{
    typedef char*(CDECL * UnixName)(LPCWSTR);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine's kernel32 exports this function. Elsewhere the empty result makes
    // MakeDirectoryLink return false.
    if (!unixName)
        return std::string();
    WCHAR wide[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* name = unixName(wide);
    std::string out = name ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

// Runs a Unix program through "start /unix" and waits a while for it.
bool RunUnix(std::string command)
{
    // The command is taken by value because CreateProcessA wants a buffer it may write to.
    command = "start.exe /wait /unix " + command;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, 20000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return true;
}

}  // namespace

bool MakeDirectoryLink(const std::string& target, const std::string& link)
{
    std::string unixTarget = UnixNameOf(target);
    // The link does not exist yet, so its folder is translated and the name after the last
    // backslash is appended.
    std::string unixFolder = UnixNameOf(link.substr(0, link.rfind('\\')));
    if (unixTarget.empty() || unixFolder.empty())
        return false;
    if (!RunUnix("/bin/ln -s \"" + unixTarget + "\" \"" + unixFolder + "/" + link.substr(link.rfind('\\') + 1) + "\""))
        return false;
    // start /wait can return before ln is done: look for the link a while.
    for (int i = 0; i < 100 && ::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(50);
    // RunUnix only tells that the process started, so the link's presence decides the result.
    return ::GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveDirectoryLink(const std::string& link)
{
    std::string unixLink = UnixNameOf(link);
    if (unixLink.empty() || !RunUnix("/bin/rm -f \"" + unixLink + "\""))
        return;
    for (int i = 0; i < 100 && ::GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(50);
}

std::string BitmapFileBytes()
{
    // A row of 8 pixels takes 24 bytes, already a multiple of four, so no padding is needed: 192
    // bytes of pixels and 54 of headers make a 246-byte file.
    std::string bits(8 * 8 * 3, '\x40');
    auto u32 = [](unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](unsigned short v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "BM" + u32(54 + static_cast<unsigned>(bits.size())) + u32(0) + u32(54) + u32(40) + u32(8) + u32(8) +
           u16(1) + u16(24) + u32(0) + u32(static_cast<unsigned>(bits.size())) + u32(2835) + u32(2835) + u32(0) +
           u32(0) + bits;
}

void UseBlueSkinFolder(const std::string& folder)
{
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\skins").c_str(), nullptr);
    ASSERT_TRUE(kova::testing::WriteFile(folder + "\\skins\\Blue.bmp", BitmapFileBytes()));
    // The picture has to be on disk and the folder set before LoadSkins looks for skins.
    theApp.Services().files.SetAppFolder(folder.c_str());
    ASSERT_EQ(theApp.SkinLists().LoadSkins(), 0);
}
