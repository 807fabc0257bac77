// The application inside a test program of the tools (a test, a showcase, a
// benchmark): its one object, made before main, and the few things such a
// program asks of it that the tools never do. All else it takes through the
// services of hub/AppServices.h (KovaJobs(), KovaPlayers() ...), as the
// tools themselves do; the shell's own headers stay out of its reach.
#pragma once

#include "hub/AppServices.h"

#include <string>
#include <vector>

class CWaveDisplay;
class Player;
class PlayerEngine;

// The start of a program run by the framework's WinMain (a showcase): it runs
// in place of Kova's own start-up, which would open the main window and
// start the engine, and answers as InitInstance does (FALSE: the program
// ends once it returns). One per program, at namespace scope.
class KovaAppStart {
public:
    explicit KovaAppStart(BOOL (*start)());
};

namespace kova::appfixture {

// The settings go to HKEY_CURRENT_USER\Software\<key>\<program>, as Kova.exe
// keeps them (without it, to an INI file of the program's name). Safe at
// namespace scope: the application object is made first.
void UseRegistry(const char* key);
// The file-type table as start-up builds it, by the first call of the
// program (which also clears away the temporary files a run that ended
// abruptly left); later calls keep it.
void BuildFileTypes();
// That clean-up of the temporary folder alone, as start-up runs it.
void DeleteTempFiles();
// The working names beside the users' files that the profile holds for the
// next start to remove (the paths, in full, in no order): what a run that
// ended now would leave behind for good if they were missing.
std::vector<std::string> NotedWorkingFiles();
// True once the converter has handled every event posted so far (or does
// not run); serves the messages it sends meanwhile.
bool WaitForConverter(DWORD limitMs);

// What the player service answers from now on (null: none), in place of what
// start-up would have made; a test puts back what it found.
void SetEngine(PlayerEngine* engine);
void SetConverter(Player* converter);
void SetMainPlayer(Player* player);
void SetWaveDisplay(CWaveDisplay* display);

}  // namespace kova::appfixture
