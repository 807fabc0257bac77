// The audio CD the CDDB tests look up: drive G: is the only CD-ROM drive,
// and its MCI device holds the two-track disc 0800f302.
#pragma once

#include <windows.h>

#include "ScriptedCdDrive.h"

// For KovaSetDriveTypeHandler.
UINT DriveG(const char* root);

// The drive with the disc in it, while it lives.
class DiscInG : public ScriptedCdDrive {
public:
    DiscInG();
};
