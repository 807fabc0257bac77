// What the tests of the CD/DVD operation dialogs share: the application
// object, an engine that knows two writers on the session's CD-ROM drives R:
// and S:, a scripted MCI drive, track files on R:, message boxes answered
// from a queue, and a script that drives a modal dialog from its own loop.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CdDevices.h"
#include "EngineFixture.h"
#include "KovaFx.h"
#include "ModalScript.h"
#include "ScriptedCdDrive.h"

// Message boxes: each answer is taken from the queue (the default when it is
// empty); texts are recorded by the test environment as always.
void QueueAnswers(std::initializer_list<int> answers, int fallback = IDOK);
// Runs before each box is answered, with its text (a test changes the disc).
void OnBox(std::function<void(const std::string& text)> hook);
std::vector<std::string> BoxTexts();
void ClearBoxes();

// A track file as the drive lists it (length in minutes and seconds).
std::string TrackFile(int lengthMinutes, int lengthSeconds);

// Whether a file or folder is at the path.
bool PathExists(const std::string& path);
// The text in memory from malloc, as a device holds its track titles.
char* MallocText(const char* text);

class DiscDialogTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine's disc reply for the drive's device ("1:0:0" is R:, "1:1:0" S:):
    // rewritable, disc type, disc speed, blank.
    static std::string DiscReply(const char* address, int rewritable, const char* type, int speed, int blank);
    void Scenario(const std::string& lines);
    // A client whose bound on a stopped operation's end (1.5 s), and on an
    // answer when given, are short enough for a test to wait them out, in
    // place of the first; the devices are found again through it.
    void ShortBounds(DWORD answerMs = CdEngineSeams().answerMs);
    // Track files Track01.cda... on R: for the numbers given, the rest removed.
    void PutTracks(const std::vector<int>& tracks);
    // The engine log from the first line that begins with the prefix.
    std::string LogFrom(const char* prefix) const;

    HWND Item(CWnd* dialog, int id) const { return ::GetDlgItem(dialog->GetSafeHwnd(), id); }
    std::string Text(CWnd* dialog, int id) const;
    bool Enabled(CWnd* dialog, int id) const { return ::IsWindowEnabled(Item(dialog, id)) != FALSE; }
    bool Visible(CWnd* dialog, int id) const { return ::IsWindowVisible(Item(dialog, id)) != FALSE; }
    void Press(CWnd* dialog, int id) const;

    EngineFixture engine;
    std::unique_ptr<CdDevices> devices;
    std::string baseScenario;
    ModalScript script;
    // The MCI drive behind R: and S:; it holds a disc without tracks until
    // the case puts one in.
    std::unique_ptr<ScriptedCdDrive> mci;
};
