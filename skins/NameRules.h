// The rules on names that every part of Kova that makes files goes by: what
// kind of archive a name says, which names can be files or folders here, and
// which archive entry names stay inside the folder they are unpacked into.
// The file types, the menus and commands, the compress and uncompress dialogs,
// the output checks, the ZIP class and the theme archives use them. Plain C++,
// no Windows headers.
#pragma once

#include <string>
#include <vector>

enum ArchiveKind {
    kArchiveNone,
    kArchiveZip,    // ".zip"
    kArchiveTarGz,  // ".tgz" or ".tar.gz": a gzip-compressed tar archive
};

// The kind of archive a path names by its ending, in any case; kArchiveNone
// for every other name, a bare ending (".zip") included.
ArchiveKind ArchiveKindOf(const char* path);

// True for the names Windows takes for a device in every folder (CON, PRN,
// AUX, NUL, COM0-9, LPT0-9 and the console's), with or without an
// extension, in any case, with blanks before the dot.
bool IsDeviceName(const std::string& name);

// True when the name can be created as one entry of a folder on Windows
// without leaving it or naming a device: not empty, not "." or "..", no
// separators, drive colons, stream colons or reserved characters, no control
// characters, no trailing dot or space, no device name (CON, NUL, COM1, ...)
// with or without an extension, at most 255 characters.
bool IsSafeEntryName(const std::string& name);

// What one level of an archive entry's path does inside the folder the entry
// is unpacked into: passes over ("." and an empty level), goes down into a
// name, leaves the folder (".." and any level of dots, which Windows takes
// for ".."), or cannot be a name here (IsSafeEntryName).
enum EntryLevel { kEntryLevelSkip, kEntryLevelName, kEntryLevelOutside, kEntryLevelUnusable };
EntryLevel EntryLevelOf(const std::string& level);

// Whether every level of a full path typed by the user (after its drive "C:"
// or its "\\server\share") can be a file or folder here: "." and ".." move
// through the path and pass. False with the first level that cannot in *bad.
bool IsUsablePath(const std::string& path, std::string* bad);
