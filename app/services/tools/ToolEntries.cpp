/*
 * Keeps two tables of function pointers and a drive-type hook, all null until someone fills them;
 * the CD test asks its table entry first, then the drive type, which itself asks the hook before
 * Windows.
 */
#include "ToolEntries.h"

#include <string.h>

namespace {

KovaToolEntries g_tools = {};
KovaShellEntries g_shell = {};
KovaDriveTypeHandler g_driveType = nullptr;

}  // namespace

KovaToolEntries& KovaTools() { return g_tools; }

KovaShellEntries& KovaShell() { return g_shell; }

UINT KovaGetDriveType(const char* root)
{
    return g_driveType ? g_driveType(root) : ::GetDriveTypeA(root);
}

KovaDriveTypeHandler KovaSetDriveTypeHandler(KovaDriveTypeHandler handler)
{
    KovaDriveTypeHandler old = g_driveType;
    g_driveType = handler;
    return old;
}

DWORD KovaGetLogicalDrives()
{
    return g_driveType ? 0x3FFFFFF : ::GetLogicalDrives();
}

bool KovaIsCdDrive(const char* path, char* root, size_t rootSize)
{
    if (g_tools.IsCdDrive)
        return g_tools.IsCdDrive(path, root, rootSize);
    char drive[4] = "";
    if (path && path[0] && path[1] == ':') {
        drive[0] = path[0];
        drive[1] = ':';
    }
    if (root && rootSize > 0) {
        strncpy(root, drive, rootSize - 1);
        root[rootSize - 1] = '\0';
    }
    // A null path or one without a drive letter ends here, with root already set to an empty
    // string if a buffer was given.
    if (!drive[0])
        return false;
    char rootPath[4] = {drive[0], ':', '\\', '\0'};
    return KovaGetDriveType(rootPath) == DRIVE_CDROM;
}
