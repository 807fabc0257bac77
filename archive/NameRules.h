// The rules on names that every part of Kova that makes files goes by: what
// kind of archive a name says, which names can be files or folders here, and
// which archive entry names stay inside the folder they are unpacked into.
// The file types, the menus and commands, the compress and uncompress dialogs,
// the output checks, the ZIP class and the theme archives use them. Plain C++,
// no Windows headers.
#pragma once

#include <cstdint>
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

// The endings of a kind of archive as a file dialog's pattern, the first
// ending first ("*.tgz;*.tar.gz"); empty for kArchiveNone. A dialog that lists
// only the first would hide the archives Kova writes under the second.
std::string ArchivePatternOf(ArchiveKind kind);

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

// The one rule for an archive entry's name, for every unpacker (ZIP, tar.gz,
// theme archives): where the entry lands below the folder it is unpacked
// into, its levels joined by "\" ("." and empty levels dropped; an empty
// path is the folder itself), and whether it names a folder (a trailing "/"
// or "\"). kEntryLevelName when it stays inside the folder;
// kEntryLevelOutside when it is absolute ("/", "\"), names a drive ("C:",
// "C:name") or climbs out (".."); kEntryLevelUnusable when a level cannot be
// a name here (a device, a stream, a trailing dot or space) or the name is
// empty. Nothing is anchored or stripped: a name that says it lies elsewhere
// is refused, as GNU tar and unzip warn about it.
EntryLevel EntryPathOf(const std::string& name, std::string* path, bool* isFolder);

// The system's limits on a path (MAX_PATH, 260 with its NUL): a file's full
// path, and a folder's, which CreateDirectory keeps 12 characters shorter
// (room for an 8.3 name below it).
const size_t kPathLimit = 260;
const size_t kFolderPathLimit = kPathLimit - 12;

// The one rule on whether an unpacker can make an entry, by its path `below`
// ("\" between levels, as EntryPathOf gives it) in a folder whose own path
// is `folderLength` characters long: a folder entry within the folder limit;
// a file within the path limit, the folder it goes into (made on the way)
// within the folder limit, and with room in that folder for a working name
// of `besideLength` characters the file is written under first. An entry
// that does not fit is refused by name before a level of it is made.
bool EntryPathFits(size_t folderLength, const std::string& below, bool isFolder, size_t besideLength = 0);
// The same for a path held in UTF-16 (a name beyond the ANSI code page), whose
// units are what the system's limits count.
bool EntryPathFits(size_t folderLength, const std::wstring& below, bool isFolder, size_t besideLength = 0);

// What an archive entry is by the Unix file type its archive records: the
// type bits of a Unix mode (S_IFMT), which a ZIP entry made on Unix keeps in
// the upper half of its external attributes and a tar member in its mode.
// Unpackers make files and folders only: a link would point wherever its
// target says, a device or pipe is no data, and both kinds of archive leave
// them out by name as such.

enum EntryKind { kEntryKindFile, kEntryKindFolder, kEntryKindLink, kEntryKindDevice };
EntryKind EntryKindOfUnixMode(uint32_t mode);

// Whether every level of a full path typed by the user (after its drive "C:"
// or its "\\server\share") can be a file or folder here: "." and ".." move
// through the path and pass. False with the first level that cannot in *bad.
bool IsUsablePath(const std::string& path, std::string* bad);
