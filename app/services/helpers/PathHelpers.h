// Paths, folders and files: Windows paths of at most 259 characters. Every
// helper copies within its fields; a longer path is refused (empty parts,
// false, -1), never cut or written past a field.
#pragma once

#include "KovaFx.h"

#include <string>

enum { kMaxPathText = MAX_PATH - 1 };

// The four parts of a path as the C library's splitter gives them: drive
// ("C:"), folder (with leading and trailing backslash), title and extension
// (with its dot).
class CSplitPath {
public:
    explicit CSplitPath(const char* path = nullptr);
    ~CSplitPath() = default;

    // False when the path was too long (every part empty then).
    bool Split(const char* path);
    bool IsValid() const { return m_valid; }
    CString GetPath() const { return m_path; }
    CString GetDrive() const { return m_drive; }
    CString GetDir() const { return m_dir; }
    CString GetFName() const { return m_fname; }
    CString GetExt() const { return m_ext; }

private:
    char m_path[MAX_PATH];
    char m_drive[3];
    char m_dir[256];
    char m_fname[256];
    char m_ext[256];
    bool m_valid;
};

CString GetPathTitle(const char* path);
CString GetPathExt(const char* path);  // without the dot
CString GetPathDir(const char* path);
CString GetPathDrive(const char* path);
CString GetPathFileName(const char* path);
// Drive and folder without the trailing backslash (C:\Music\a.mp3 gives C:\Music).
CString GetParentFolder(const char* path);
// The backslashes at both ends go; 0.
int TrimSlashes(CString& text);
int ReplaceSpaces(char* text, bool toUnderscore);
int ToForwardSlashes(char* text);

bool FileExists(const char* path);
bool FolderExists(const char* path);
bool IsPathWritable(const char* path);
// The same for a wide path: a name the ANSI code page cannot hold is asked
// of its own file (its ANSI form, with "?", names others or none).
bool FolderExists(const wchar_t* path);
bool IsPathWritable(const wchar_t* path);
// The size of the file found, all of it past 4 GB too; 0 for a folder or a
// missing file.
unsigned long long GetFileSize(const char* path);
// 0 when the folder exists or was made; -1 when a level cannot be made.
int MakePath(const char* path);
// What tells that a file was changed: whether it is there, its size and its
// last write.
struct FileStamp {
    bool there = false;
    ULONGLONG size = 0;
    FILETIME written = {};
};
FileStamp StampOf(const char* path);
bool SameStamp(const FileStamp& a, const FileStamp& b);

// A file the user chose, made under a working name beside it and given its
// name only once whole (KovaFileService::BeginSaveBeside, EndSaveBeside):
// for a writer that works in its own time, another program among them.
struct SaveBesideRun {
    std::string target;  // the chosen name, in full
    std::string made;    // the name the writer writes
    bool beside = false;  // made is a working name (else the target itself)
    bool replacing = false;
    FileStamp before;
};

// The shell's folder browser; the chosen path goes to buffer (MAX_PATH).
char* BrowseForFolder(HWND owner, char* buffer);
