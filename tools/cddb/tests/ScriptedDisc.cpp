#include "ScriptedDisc.h"

UINT DriveG(const char* root)
{
    return root[0] == 'G' ? DRIVE_CDROM : DRIVE_FIXED;
}

// Tracks at 00:02:00 and 04:00:42, the second 00:05:00 long.
DiscInG::DiscInG()
{
    tracks = {{150, 18042 - 150, true}, {18042, 375, true}};
}
