// CFileFind: FindFirstFile/FindNextFile with the found file kept current.
// FindFile finds the first match; each FindNextFile makes the next match
// current and returns FALSE when that match is the last one.
#pragma once

#include "core/Object.h"
#include "core/Time.h"

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override { Close(); }

    // Null or empty pszName searches "*.*" in the current folder.
    BOOL FindFile(LPCSTR pszName = nullptr, DWORD dwUnused = 0);
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return root_; }
    DWORD GetLength() const { return current_.nFileSizeLow; }
    ULONGLONG GetLength64() const
    {
        return (static_cast<ULONGLONG>(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow;
    }

    BOOL IsDots() const;
    BOOL MatchesMask(DWORD dwMask) const { return (current_.dwFileAttributes & dwMask) != 0; }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsCompressed() const { return MatchesMask(FILE_ATTRIBUTE_COMPRESSED); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }

    BOOL GetCreationTime(FILETIME* pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetLastWriteTime(CTime& refTime) const;

private:
    BOOL GetTime(FILETIME WIN32_FIND_DATAA::*which, FILETIME* pTimeStamp, CTime* pTime) const;

    HANDLE find_ = INVALID_HANDLE_VALUE;
    bool haveCurrent_ = false;
    bool haveNext_ = false;
    WIN32_FIND_DATAA current_ = {};
    WIN32_FIND_DATAA next_ = {};
    CString root_;  // the searched folder with its trailing separator
};
