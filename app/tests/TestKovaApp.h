// The one application object of the application's tests, and what they share.
#pragma once

#include "KovaApp.h"
#include "KovaAppServices.h"
#include "hub/AppServices.h"

#include <functional>
#include <string>

#include "HostWindow.h"
#include "TestEnv.h"

// The application of the tests: a CKovaApp whose shell file operations a
// test may take over (to read the flags, or to keep a question away).
class TestKovaApp : public CKovaApp {
public:
    int RunShellOperation(SHFILEOPSTRUCTA& op) override
    {
        return shellOperation ? shellOperation(op) : CKovaApp::RunShellOperation(op);
    }
    std::function<int(SHFILEOPSTRUCTA&)> shellOperation;
    // The same for the operations on names the ANSI code page cannot hold.
    int RunShellOperationW(SHFILEOPSTRUCTW& op) override
    {
        return shellOperationW ? shellOperationW(op) : CKovaApp::RunShellOperationW(op);
    }
    std::function<int(SHFILEOPSTRUCTW&)> shellOperationW;
};

extern TestKovaApp theApp;

using kova::testing::ScratchPath;
// Removes a folder of the scratch folder with all it holds, without asking:
// the next case of the program starts without it.
void RemoveScratchTree(const std::string& path);
// A folder of the scratch folder for the running test case alone
// ("<stem>-<case>"), made empty: what another case of the program left in its
// own folder never shows here. The full path, without a trailing separator.
std::string CaseFolder(const std::string& stem);

// Under Wine a directory link or junction is a Unix symbolic link: made with
// the system's ln through "start /unix". False where that cannot be done.
bool MakeDirectoryLink(const std::string& target, const std::string& link);
// Removes such a link, as itself: what it leads to stays.
void RemoveDirectoryLink(const std::string& link);

// The bytes of an 8 by 8 24-bit bitmap file of one colour (a skin picture).
std::string BitmapFileBytes();
// Makes the folder the application's, with one skin, "Blue" (a bitmap of
// BitmapFileBytes), and loads the skin list from it.
void UseBlueSkinFolder(const std::string& folder);
