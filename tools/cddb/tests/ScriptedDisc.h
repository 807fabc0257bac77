// The audio CD the CDDB tests look up: drive G: is the only CD-ROM drive,
// and its MCI device holds the two-track disc 0800f302.
#pragma once

#include <windows.h>

// For KovaSetDriveTypeHandler.
UINT DriveG(const char* root);
// For ScopedMci.
unsigned long DiscInG(const char* command, char* reply, unsigned size);
