/*
 * Lists the files that match a pattern, reading one entry ahead. FindFile puts the first match in
 * next_, and FindNextFile moves it to current_ and fetches the one after, so FindNextFile must be
 * called once before the getters return anything. Its result tells whether another entry follows:
 * on the last match it is FALSE although current_ is valid, so a loop must handle the entry before
 * it tests the result.
 */
#include "core/FileFind.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

BOOL CFileFind::FindFile(LPCSTR pszName, DWORD)
{
    Close();
    CString pattern = (pszName && *pszName) ? pszName : "*.*";
    find_ = FindFirstFileA(pattern, &next_);
    if (find_ == INVALID_HANDLE_VALUE)
        return FALSE;
    haveNext_ = true;

    char full[MAX_PATH];
    char* filePart = nullptr;
    // filePart points at the last component, so root_ keeps the folder with its trailing
    // backslash: "src\*.cpp" in C:\work gives "C:\work\src\". A result of MAX_PATH or more means
    // that the buffer was too small.
    DWORD n = GetFullPathNameA(pattern, MAX_PATH, full, &filePart);
    if (n > 0 && n < MAX_PATH && filePart)
        root_ = CString(full, static_cast<int>(filePart - full));
    else
        root_.Empty();
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    // After the last entry this returns FALSE and leaves current_ as it was.
    if (!haveNext_)
        return FALSE;
    current_ = next_;
    haveCurrent_ = true;
    haveNext_ = ::FindNextFileA(find_, &next_) != FALSE;
    return haveNext_;
}

void CFileFind::Close()
{
    if (find_ != INVALID_HANDLE_VALUE)
        FindClose(find_);
    find_ = INVALID_HANDLE_VALUE;
    // With the flags cleared, the getters return empty strings or FALSE.
    haveCurrent_ = haveNext_ = false;
    current_ = {};
    root_.Empty();
}

CString CFileFind::GetFileName() const
{
    return haveCurrent_ ? CString(current_.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return haveCurrent_ ? root_ + current_.cFileName : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

BOOL CFileFind::IsDots() const
{
    return haveCurrent_ && IsDirectory() &&
           (std::strcmp(current_.cFileName, ".") == 0 || std::strcmp(current_.cFileName, "..") == 0);
}

// The member pointer selects which of the three times to read. Either output may be null, and
// without a current entry neither is written.
BOOL CFileFind::GetTime(FILETIME WIN32_FIND_DATAA::*which, FILETIME* pTimeStamp, CTime* pTime) const
{
    if (!haveCurrent_)
        return FALSE;
    if (pTimeStamp)
        *pTimeStamp = current_.*which;
    if (pTime)
        *pTime = CTime(current_.*which);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftCreationTime, pTimeStamp, nullptr);
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp, nullptr);
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp, nullptr);
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    return GetTime(&WIN32_FIND_DATAA::ftCreationTime, nullptr, &refTime);
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastAccessTime, nullptr, &refTime);
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastWriteTime, nullptr, &refTime);
}
