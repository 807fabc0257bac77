// What every test process gets before its first test runs:
//  - its own scratch folder as the current directory (removed at exit unless
//    KOVA_KEEP_TEST_FILES is set);
//  - on Windows, HKEY_CURRENT_USER redirected to a scratch key of its own, so that
//    tests never see each other's settings or the user's;
//  - on Windows, the message-box seam answered by the test: texts are recorded and
//    the scripted answer (IDOK unless set) is returned.
#pragma once

#include <string>
#include <vector>

namespace kova::testing {

// Absolute path of this process's scratch folder, with a trailing separator.
const std::string& ScratchDir();
// The path of a file or folder of that name in the scratch folder.
std::string ScratchPath(const std::string& name);

// Puts back what one test case may have changed for the next one in the same
// process: the current folder (the scratch folder) and, on Windows, the
// scratch registry key (emptied) and the message-box seam (recording again,
// no boxes recorded, the answer IDOK).
// The test main calls it before every case.
void ResetBetweenCases();

// What a helper that waits on the test's own thread waits for now, printed
// when a case overran its bound (the thread that would say it is the one that
// hangs). Fixed storage: written while the case runs, read by the watchdog.
void SetWaitNote(const char* text);
const char* WaitNote();
// How long ago the note was last written (-1: none this case). A helper that
// waits in a message loop writes it at every look; a note that grows old
// says the thread stopped taking messages.
long long WaitNoteAgeMs();

// Writes bytes to a file (creating or truncating it); returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
#ifdef _WIN32
// The same for names the ANSI code page may not hold.
bool WriteFile(const std::wstring& path, const std::string& bytes);
std::string ReadFile(const std::wstring& path);
#endif

#ifdef _WIN32
struct RecordedMessageBox {
    std::string text;
    std::string caption;
    unsigned type;
    void* owner;  // the owner window handed to the box (the system disables it)
    std::wstring wide;  // the text as the box shows it: names beyond the ANSI code page whole
};

// Message boxes shown since the last ClearMessageBoxes, in order (thread-safe).
std::vector<RecordedMessageBox> MessageBoxes();
void ClearMessageBoxes();
// Waits until `count` boxes have been recorded since the last clearing: a
// unit's report shows its box from a thread of its own. False when boundMs
// passed first.
bool WaitForMessageBoxes(size_t count, unsigned long boundMs = 30000);
// The answer the next message boxes get (IDOK, IDYES, IDCANCEL, ...).
void SetMessageBoxAnswer(int answer);
#endif

}  // namespace kova::testing
