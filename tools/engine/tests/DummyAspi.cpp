// WQ5.DLL for the tests: the engine's ASPI layer only has to load.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
