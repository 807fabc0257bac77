/*
 * Wraps a Win32 file handle and turns failed system calls into CFileException. Open translates the
 * framework's flags into CreateFileA arguments and stores the handle in m_hFile, on which the
 * reading, writing and seeking methods then work. m_hFile equal to hFileNull means closed, and
 * m_bCloseOnDelete says whether the destructor closes the handle. Most failures pass through
 * ThrowLastError, which reads GetLastError and so has to run before another system call can
 * replace the code. The static methods work on names and need no open object.
 */
#include "core/File.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {
// pError may be null when the caller of Open wants only the BOOL result.
void SetError(CFileException* pError, int cause, LONG osError, LPCSTR name)
{
    if (!pError)
        return;
    pError->m_cause = cause;
    pError->m_lOsError = osError;
    pError->m_strFileName = name;
}
}  // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags)
{
    // Open reports into this local object, and the throw then builds a new exception on the heap
    // from its values. During construction the call reaches CFile::Open, even when a derived class
    // overrides it.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort is used because Close can throw, which must not happen in a destructor. A handle
    // passed to the HANDLE constructor leaves m_bCloseOnDelete FALSE, so it stays open and remains
    // the caller's to close.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A file that is still open is given up before the new flags are even checked, so a failed
    // Open leaves the object closed.
    if (m_hFile != hFileNull)
        Abort();
    DWORD access;
    // The low two bits hold the access mode. The value 3 names no mode and is refused before any
    // file is touched.
    switch (nOpenFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        SetError(pError, CFileException::generic, ERROR_INVALID_PARAMETER, lpszFileName);
        return FALSE;
    }
    DWORD share;
    // The flags say what others are denied, while Win32 wants what they are allowed, so the sense
    // is reversed. For example, 0x1021 is modeCreate, shareDenyWrite and modeWrite: write access,
    // FILE_SHARE_READ and CREATE_ALWAYS.
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:  // shareCompat and shareExclusive
        share = 0;
        break;
    }
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: an existing file then keeps its
    // content. Without modeCreate the file must already exist.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    m_strFileName = lpszFileName;
    HANDLE h = CreateFileA(lpszFileName, access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved at once, since later calls could change the thread's last error.
        LONG err = static_cast<LONG>(GetLastError());
        SetError(pError, CFileException::OsErrorToException(err), err, lpszFileName);
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

void CFile::ThrowLastError() const
{
    LONG err = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFileName);
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != hFileNull)
        ok = CloseHandle(m_hFile);
    // The object is reset before a failure is thrown, so the destructor does not close the same
    // handle again.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (!ok)
        ThrowLastError();
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

DWORD CFile::GetPosition() const
{
    DWORD pos = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    if (pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        ThrowLastError();
    return pos;
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    // 0xFFFFFFFF is both the failure value and a possible position. Clearing the last error first
    // lets the test below tell them apart. nFrom is passed on unchanged, so SeekPosition must keep
    // the values of FILE_BEGIN, FILE_CURRENT and FILE_END.
    SetLastError(NO_ERROR);
    DWORD pos = SetFilePointer(m_hFile, lOff, nullptr, nFrom);
    if (pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        ThrowLastError();
    return static_cast<LONG>(pos);
}

DWORD CFile::GetLength() const
{
    // As in Seek, the failure value may also be a real size, so an old error code must not be left
    // standing.
    SetLastError(NO_ERROR);
    DWORD size = GetFileSize(m_hFile, nullptr);
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        ThrowLastError();
    return size;
}

void CFile::SetLength(DWORD dwNewLen)
{
    // SetEndOfFile cuts or extends the file at the current position, so the pointer has to move
    // first. It stays at the new end, and a caller that wants its old position must seek back.
    const_cast<CFile*>(this)->Seek(static_cast<LONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        ThrowLastError();
    // May be less than nCount near the end of the file, and is 0 at the end. Neither case throws,
    // so callers must check the count.
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        ThrowLastError();
    // A short write without an error means the medium is full.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
        ThrowLastError();
}

CString CFile::GetFileName() const
{
    // Starting at -1 makes slash + 1 equal 0 when there is no separator, which returns the whole
    // name. In "C:\dir\a.txt" the last separator is at 6, so Mid(7) gives "a.txt".
    int slash = -1;
    for (int i = 0; i < m_strFileName.GetLength(); ++i)
        if (std::strchr("\\/:", m_strFileName[i]))
            slash = i;
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

namespace {

void FillStatus(const WIN32_FILE_ATTRIBUTE_DATA& data, CFileStatus& rStatus)
{
    rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
    rStatus.m_size = static_cast<LONG>(data.nFileSizeLow);
    // A FILETIME of zero means that the file system gave no time, so it becomes an empty CTime
    // rather than a date converted from zero.
    auto set = [](const FILETIME& ft, CTime& t) { t = (ft.dwLowDateTime || ft.dwHighDateTime) ? CTime(ft) : CTime(); };
    set(data.ftCreationTime, rStatus.m_ctime);
    set(data.ftLastWriteTime, rStatus.m_mtime);
    set(data.ftLastAccessTime, rStatus.m_atime);
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // Cleared first so that a FALSE result leaves no values from an earlier file. The name is
    // copied before the handle is checked and is the one given to Open, not expanded to a full
    // path.
    rStatus = CFileStatus();
    lstrcpynA(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    BY_HANDLE_FILE_INFORMATION info;
    if (m_hFile == hFileNull || !GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    // Copied into the structure that the name versions receive, so that FillStatus serves all
    // three.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    data.dwFileAttributes = info.dwFileAttributes;
    data.ftCreationTime = info.ftCreationTime;
    data.ftLastAccessTime = info.ftLastAccessTime;
    data.ftLastWriteTime = info.ftLastWriteTime;
    data.nFileSizeLow = info.nFileSizeLow;
    FillStatus(data, rStatus);
    return TRUE;
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    char* filePart = nullptr;
    if (!lpszFileName || !GetFullPathNameA(lpszFileName, MAX_PATH, rStatus.m_szFullName, &filePart))
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // By now the full name is filled in, so it is there even when the file does not exist and the
    // result is FALSE.
    if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    FillStatus(data, rStatus);
    return TRUE;
}

BOOL CFile::GetStatus(LPCWSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!lpszFileName || !GetFileAttributesExW(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    FillStatus(data, rStatus);
    return TRUE;
}

void CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status)
{
    // The name as the system reads an ANSI one.
    const int chars = lpszFileName ? MultiByteToWideChar(CP_ACP, 0, lpszFileName, -1, nullptr, 0) : 0;
    // With a length of -1 the count includes the terminator: "a.txt" gives 6. A null name or a
    // failed conversion gives 0 and becomes an empty string.
    std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 1), L'\0');
    if (chars > 0)
        MultiByteToWideChar(CP_ACP, 0, lpszFileName, -1, &wide[0], chars);
    SetStatus(wide.c_str(), status);
}

void CFile::SetStatus(LPCWSTR lpszFileName, const CFileStatus& status)
{
    const CString shown(lpszFileName ? lpszFileName : L"");
    DWORD current = GetFileAttributesW(lpszFileName);
    if (current == INVALID_FILE_ATTRIBUTES)
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), shown);
    // A read-only file refuses new times: lift the flag first, apply the status's own last.
    if (current & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(lpszFileName, current & ~FILE_ATTRIBUTE_READONLY);

    FILETIME created, accessed, written;
    // A flag that stays false passes a null pointer to SetFileTime, which leaves that time
    // unchanged.
    bool hasC = status.m_ctime.GetTime() != 0 && status.m_ctime.GetAsFileTime(created);
    bool hasA = status.m_atime.GetTime() != 0 && status.m_atime.GetAsFileTime(accessed);
    bool hasW = status.m_mtime.GetTime() != 0 && status.m_mtime.GetAsFileTime(written);
    // Holds the first failure. The throw waits until the end so that the attributes are still
    // applied after the times have failed; otherwise a read-only file would stay writable.
    LONG err = NO_ERROR;
    if (hasC || hasA || hasW) {
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory, and FILE_WRITE_ATTRIBUTES is
        // enough to set times without access to the data.
        HANDLE h = CreateFileW(lpszFileName, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            err = static_cast<LONG>(GetLastError());
        } else {
            if (!SetFileTime(h, hasC ? &created : nullptr, hasA ? &accessed : nullptr, hasW ? &written : nullptr))
                err = static_cast<LONG>(GetLastError());
            CloseHandle(h);
        }
    }
    DWORD wanted = status.m_attribute ? status.m_attribute : FILE_ATTRIBUTE_NORMAL;
    // The directory bit cannot be set through this call, so it is masked out: 0x11 is applied as
    // 0x01.
    if (!SetFileAttributesW(lpszFileName, wanted & ~FILE_ATTRIBUTE_DIRECTORY) && err == NO_ERROR)
        err = static_cast<LONG>(GetLastError());
    CFileException::ThrowOsError(err, shown);
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    // A failure is reported under the old name, even when the new name caused it.
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
