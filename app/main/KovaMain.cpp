// Kova.exe: the one application object; the framework's WinMain runs it.
#include "KovaApp.h"

CKovaApp theApp;
