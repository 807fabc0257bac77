/*
 * Moves an archive's bytes between memory and disk, as one file or as a set of volumes, and takes
 * file paths apart. Written bytes collect in one buffer, Flush hands them to the file, and
 * NextVolume starts another volume when VolumeLeft finds too little room. New archives and volume
 * files are written under working names, which Close exchanges for the final ones after the last
 * flush; removable disks are written directly, with a callback asking for each disk. For an
 * existing archive the span mode stays undecided from Open until UpdateSpanMode gets the last
 * volume's number, and Read then crosses volumes through ChangeVolume.
 */
#include "ZipStorage.h"

#include "ZipException.h"
#include "CodePages.h"
#include "TempNames.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CBigFile, CFile)

namespace {

const char SpanMarker[4] = {'P', 'K', 7, 8};
// The highest volume number NextVolume accepts, which keeps the number in file names and disk
// labels at three digits.
const int MaxVolume = 998;

}  // namespace

ULONGLONG CBigFile::SetFilePointer(LONG lowPart, LONG highPart, DWORD moveMethod)
{
    LARGE_INTEGER distance;
    distance.LowPart = static_cast<DWORD>(lowPart);
    distance.HighPart = highPart;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, distance, &position, moveMethod))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

namespace {

ZipIoFaultFunc g_ioFault = nullptr;

}  // namespace

void ZipSetIoFault(ZipIoFaultFunc fault)
{
    g_ioFault = fault;
}

void ZipCheckIo(int kind, ULONGLONG position, UINT size)
{
    if (g_ioFault)
        g_ioFault(kind, position, size);
}

// The shift keeps the sign, so a negative offset survives the split: -1 becomes low part
// 0xFFFFFFFF and high part -1, which SetFilePointer joins to -1 again.
ULONGLONG CBigFile::Seek64(LONGLONG offset, DWORD from)
{
    return SetFilePointer(static_cast<LONG>(offset & 0xFFFFFFFF), static_cast<LONG>(offset >> 32), from);
}

ULONGLONG CBigFile::GetPosition64() const
{
    return const_cast<CBigFile*>(this)->SetFilePointer(0, 0, FILE_CURRENT);
}

ULONGLONG CBigFile::GetLength64() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

// The file pointer is left at the new end, so a following write continues there.
void CBigFile::SetLength64(ULONGLONG length)
{
    Seek64(static_cast<LONGLONG>(length), FILE_BEGIN);
    if (!SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// The hook runs before the bytes go out and is told the position they are meant for. Empty writes
// do not reach it.
void CBigFile::Write(const void* lpBuf, UINT nCount)
{
    if (g_ioFault && nCount > 0)
        g_ioFault(zipArchiveWrite, GetPosition64(), nCount);
    CFile::Write(lpBuf, nCount);
}

void CZipVolumeStorage::Throw(int code) const
{
    ThrowZipException(code, m_file.GetFilePath());
}

bool CZipVolumeStorage::OpenFile(LPCSTR path, UINT flags, bool throwOnFailure)
{
    CFileException error;
    if (m_file.Open(path, flags | CFile::shareDenyWrite, &error))
        return true;
    if (throwOnFailure)
        throw new CFileException(error.m_cause, error.m_lOsError, path);
    return false;
}

// With checkVolume the question is whether the storage is in use at all, since Close sets the
// volume number to -1. Without it only the file handle counts, which is also invalid for a while
// between two volumes.
bool CZipVolumeStorage::IsClosed(bool checkVolume) const
{
    if (checkVolume)
        return m_iCurrentVolume == -1;
    return m_file.m_hFile == INVALID_HANDLE_VALUE;
}

void CZipVolumeStorage::TellWorkingName(const std::wstring& path, bool taken) const
{
    if (m_pWorkingNameFunc && !path.empty())
        m_pWorkingNameFunc(m_pWorkingNameData, path, taken);
}

// The name is reported as released only when the file was deleted or its attributes can no longer
// be read. A file that resists deletion stays reported as taken.
void CZipVolumeStorage::RemoveWorking(const CString& beside)
{
    if (beside.IsEmpty())
        return;
    if (DeleteFileA(beside) || GetFileAttributesA(beside) == INVALID_FILE_ATTRIBUTES)
        TellWorkingName(WideFromAnsi(beside), false);
}

// The working file lies in the target's own folder because the later MoveFileExA is called without
// permission to copy, so it could not cross to another drive. A path without a folder uses the
// current one.
CString CZipVolumeStorage::TakeWorkingName(LPCSTR path)
{
    CString folder = ZipPath::GetFilePath(path);
    std::string beside = KovaMakeTempName(folder.IsEmpty() ? "." : static_cast<LPCSTR>(folder));
    if (beside.empty())
        CFileException::ThrowOsError(ERROR_FILE_EXISTS, path);
    TellWorkingName(WideFromAnsi(beside.c_str()), true);
    return beside.c_str();
}

void CZipVolumeStorage::RemoveParts()
{
    for (const auto& part : m_parts)
        RemoveWorking(part.first);
    m_parts.clear();
}

// With three volumes of a.zip the moves give a.000, a.001 and, for the last, a.zip.
void CZipVolumeStorage::PlaceParts(LPCSTR path)
{
    // The last volume takes the archive's own name. A file of that name, or
    // of a volume's, that was there before is replaced only now that the
    // whole set is written.
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const CString& working = m_parts[i].first;
        const CString target = i + 1 == m_parts.size() ? GetVolumeName(true, path) : m_parts[i].second;
        if (!MoveFileExA(working, target, MOVEFILE_REPLACE_EXISTING)) {
            LONG error = static_cast<LONG>(GetLastError());
            // The first i volumes already carry their final names, so their records are dropped
            // and RemoveParts deletes just the working files not yet moved. The error code was
            // saved first because those deletions can overwrite it.
            m_parts.erase(m_parts.begin(), m_parts.begin() + static_cast<std::ptrdiff_t>(i));
            RemoveParts();
            CFileException::ThrowOsError(error, target);
        }
        TellWorkingName(WideFromAnsi(working), false);
    }
    m_parts.clear();
}

// volumeSize depends on the mode. For an existing archive, zero means that UpdateSpanMode decides
// by the kind of drive and other values mean volume files. For createSpanned, a positive value is
// the size of each volume file in bytes and anything else selects removable disks.
void CZipVolumeStorage::Open(LPCSTR path, int mode, int volumeSize)
{
    m_pWriteBuffer.Allocate(m_iWriteBufferSize);
    m_iBytesInWriteBuffer = 0;
    m_iBytesWritten = 0;
    m_bNewSpan = false;
    m_bFlushFailed = false;
    switch (mode) {
    case openExisting:
    case openReadOnly:
        OpenFile(path, CFile::modeNoTruncate | (mode == openExisting ? CFile::modeReadWrite : CFile::modeRead), true);
        m_iSpanMode = volumeSize == 0 ? detectSpan : detectVolumeFiles;
        // Counts as open; the directory settles the real volume number.
        m_iCurrentVolume = 0;
        break;
    case create: {
        m_iCurrentVolume = 0;
        m_iSpanMode = notSpanned;
        // Written beside the target under a name of its own, the new archive
        // takes the target's name only when it is closed whole: an archive
        // already there stays as it is until then, and after any failure.
        m_szBeside = TakeWorkingName(path);
        CFileException error;
        if (!m_file.Open(m_szBeside, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite, &error)) {
            RemoveWorking(m_szBeside);
            m_szBeside.Empty();
            throw new CFileException(error.m_cause, error.m_lOsError, path);
        }
        // From here the file object reports the target's path instead of the working name. Close
        // relies on this to learn where the finished file goes, and errors name the archive the
        // caller asked for.
        m_file.SetFilePath(path);
        break;
    }
    case createSpanned: {
        m_bNewSpan = true;
        m_iBytesWritten = 0;
        if (volumeSize > 0) {
            m_iSpanMode = volumeFiles;
            m_iVolumeSize = volumeSize;
        } else {
            m_iSpanMode = disks;
            if (!m_pChangeVolumeFunc)
                ThrowZipException(CZipException::internalNoCallback, path);
            if (!ZipPath::IsDriveRemovable(path))
                ThrowZipException(CZipException::internalNonRemovable, path);
        }
        // The path must be set before NextVolume, which reads it from the file object and
        // recognises the first volume by the handle that is still invalid.
        m_file.SetFilePath(path);
        m_iCurrentVolume = 0;
        // NextVolume advances only past a volume that got data.
        m_iCurrentVolSize = 0;
        NextVolume(4);
        Write(SpanMarker, 4, true);
        break;
    }
    default:
        ThrowZipException(CZipException::generic, path);
    }
}

// The number is that of the last volume, so zero means a single file. That case keeps the write
// buffer, while a spanned archive gives it up here.
void CZipVolumeStorage::UpdateSpanMode(int number)
{
    m_iCurrentVolume = number;
    if (number == 0) {
        m_iSpanMode = notSpanned;
        return;
    }
    if (m_iSpanMode == detectSpan)
        m_iSpanMode = ZipPath::IsDriveRemovable(m_file.GetFilePath()) ? disks : volumeFiles;
    else if (m_iSpanMode == detectVolumeFiles)
        m_iSpanMode = volumeFiles;
    if (m_iSpanMode == disks && !m_pChangeVolumeFunc)
        Throw(CZipException::internalNoCallback);
    // When reading, m_iVolumeSize holds the last volume's number, not a size in bytes.
    // ChangeVolume uses it as the upper limit and to tell which volume bears the .zip name.
    if (m_iSpanMode == volumeFiles)
        m_iVolumeSize = number;
    m_pWriteBuffer.Release();
}

// The extension of the given path is replaced: for c:\x\a.zip and current volume 7 the result is
// c:\x\a.007, or c:\x\a.zip for the last volume. Without a path the open file's is used.
CString CZipVolumeStorage::GetVolumeName(bool last, LPCSTR path) const
{
    CString full = path ? CString(path) : m_file.GetFilePath();
    CString name = ZipPath::GetFilePath(full) + ZipPath::GetFileTitle(full) + ".";
    if (last) {
        name += "zip";
    } else {
        CString number;
        number.Format("%.3d", m_iCurrentVolume);
        name += number;
    }
    return name;
}

// A positive code is the number of bytes the next disk must take, and -1 asks for a disk to read.
// NextVolume repeats the request with -2 when the file name exists on the disk, -3 when the label
// cannot be set and -4 when the file cannot be created. A callback returning false ends the
// operation with an exception.
void CZipVolumeStorage::CallCallback(int code)
{
    if (!m_pChangeVolumeFunc)
        Throw(CZipException::internalNoCallback);
    if (!m_pChangeVolumeFunc(m_iCurrentVolume, code, m_pCallbackData))
        Throw(CZipException::internalAborted);
}

void CZipVolumeStorage::ChangeVolume(int number)
{
    if (number == m_iCurrentVolume)
        return;
    if (m_iSpanMode == volumeFiles && (number < 0 || number > m_iVolumeSize))
        Throw(CZipException::internalBadZipFile);
    // The number must be set before GetVolumeName, which builds the name from it, and the path
    // fetched before Close, which clears it in the file object.
    m_iCurrentVolume = number;
    CString path = m_file.GetFilePath();
    m_file.Close();
    if (m_iSpanMode == disks) {
        CallCallback(-1);
    } else {
        path = GetVolumeName(number == m_iVolumeSize, path);
    }
    OpenFile(path, CFile::modeRead, true);
    // Volume files keep the archive's own name for the next volume's name.
    if (m_iSpanMode == volumeFiles)
        m_file.SetFilePath(GetVolumeName(true, path));
}

// Returns with the full size read or throws. If 4 of 10 wanted bytes are left in volume 2, the
// other 6 come from volume 3; with atOnce this throws, because such a block must lie in one
// volume. A block may still start in the next volume when the current one is used up.
UINT CZipVolumeStorage::Read(void* buffer, UINT size, bool atOnce)
{
    if (size == 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    UINT got = m_file.Read(out, size);
    bool spanned = m_iSpanMode != notSpanned;
    if (got == 0) {
        if (!spanned)
            Throw(CZipException::internalBadZipFile);
        ChangeVolume(m_iCurrentVolume + 1);
        got = m_file.Read(out, size);
        if (got == 0)
            Throw(CZipException::internalBadZipFile);
    }
    if (got < size) {
        if (atOnce || !spanned)
            Throw(CZipException::internalBadZipFile);
        while (got < size) {
            ChangeVolume(m_iCurrentVolume + 1);
            UINT more = m_file.Read(out + got, size - got);
            if (more == 0)
                Throw(CZipException::internalBadZipFile);
            got += more;
        }
    }
    return got;
}

// For disks the volume size is the free space measured at the last flush, so flushed bytes are
// already taken off. For volume files it is a fixed size: with 1000 bytes, 600 flushed and 100
// buffered, 300 are left.
int CZipVolumeStorage::VolumeLeft() const
{
    if (m_iSpanMode == disks)
        return m_iCurrentVolSize - m_iBytesInWriteBuffer;
    return m_iCurrentVolSize - m_iBytesInWriteBuffer - static_cast<int>(m_iBytesWritten);
}

// With 300 bytes left in a volume, a plain write of 500 puts 300 there and 200 in the next. With
// atOnce the 300 stay unused and all 500 go to the next volume. A single file has no such limit,
// and atOnce makes no difference.
void CZipVolumeStorage::Write(const void* buffer, UINT size, bool atOnce)
{
    const char* in = static_cast<const char*>(buffer);
    if (m_iSpanMode == notSpanned) {
        WriteInternal(in, size);
        return;
    }
    while (size > 0) {
        int needed = atOnce ? static_cast<int>(size) : 1;
        int left = VolumeLeft();
        while (left < needed) {
            if (m_iSpanMode == volumeFiles && m_iBytesWritten == 0 && m_iBytesInWriteBuffer == 0) {
                // A header block bigger than a whole volume stays in one piece.
                m_iCurrentVolSize = needed;
            } else {
                NextVolume(needed);
            }
            left = VolumeLeft();
        }
        UINT part = std::min(size, static_cast<UINT>(left));
        WriteInternal(in, part);
        in += part;
        size -= part;
        if (atOnce)
            break;
    }
}

void CZipVolumeStorage::WriteInternal(const char* buffer, UINT size)
{
    while (size > 0) {
        UINT room = static_cast<UINT>(m_iWriteBufferSize - m_iBytesInWriteBuffer);
        UINT part = std::min(size, room);
        std::memcpy(m_pWriteBuffer.Data() + m_iBytesInWriteBuffer, buffer, part);
        m_iBytesInWriteBuffer += static_cast<int>(part);
        buffer += part;
        size -= part;
        // Flushing as soon as the buffer is full leaves room for the next round; with no room the
        // loop would copy nothing and not end.
        if (m_iBytesInWriteBuffer == m_iWriteBufferSize)
            Flush();
    }
}

void CZipVolumeStorage::Flush()
{
    m_iBytesWritten += static_cast<DWORD>(m_iBytesInWriteBuffer);
    if (m_iBytesInWriteBuffer > 0) {
        // Taken before the write, because a failed write may already have moved the file pointer.
        // Only a single file records it.
        ULONGLONG at = m_iSpanMode == notSpanned ? m_file.GetPosition64() : 0;
        try {
            m_file.Write(m_pWriteBuffer.Data(), static_cast<UINT>(m_iBytesInWriteBuffer));
        } catch (CException*) {
            // The byte count is left as it was, so the buffer still holds what did not get out,
            // together with the position it belongs to.
            m_bFlushFailed = true;
            m_uFailedFlushAt = at;
            throw;
        }
        m_bFlushFailed = false;
        m_iBytesInWriteBuffer = 0;
    }
    // This also runs with an empty buffer, which is how NextVolume measures a fresh disk. The free
    // space is capped at 0x7FFFFFFF to fit an int; if it cannot be read, zero makes the next Write
    // ask for another disk.
    if (m_iSpanMode == disks) {
        DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
        CString root = ZipPath::GetDrive(m_file.GetFilePath()) + "\\";
        if (GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &clusters)) {
            ULONGLONG space = static_cast<ULONGLONG>(sectors) * bytes * freeClusters;
            m_iCurrentVolSize = static_cast<int>(std::min<ULONGLONG>(space, 0x7FFFFFFF));
        } else {
            m_iCurrentVolSize = 0;
        }
    }
}

// The file pointer stands where the buffer will land, so the buffered bytes are added: 4096 in the
// file and 100 waiting give 4196.
ULONGLONG CZipVolumeStorage::GetPosition() const
{
    return m_file.GetPosition64() + static_cast<ULONGLONG>(m_iBytesInWriteBuffer);
}

void CZipVolumeStorage::NextVolume(int bytesNeeded)
{
    bool first = m_file.m_hFile == INVALID_HANDLE_VALUE;
    CString path = m_file.GetFilePath();
    if (!first) {
        // Flushing first brings buffered bytes into m_iBytesWritten, so the test below sees all
        // that the volume received.
        Flush();
        if (m_iBytesWritten > 0) {
            m_iCurrentVolume++;
            if (m_iCurrentVolume > MaxVolume)
                Throw(CZipException::internalTooManyVolumes);
        }
        m_file.Close();
    }
    m_iBytesWritten = 0;
    if (m_iSpanMode == disks) {
        int code = bytesNeeded;
        // Asks again until a disk is accepted; the way out is a callback that returns false, which
        // makes CallCallback throw.
        for (;;) {
            CallCallback(code);
            if (ZipPath::FileExists(path) != 0) {
                code = -2;
                continue;
            }
            CString label;
            label.Format("pkback#%.3d", m_iCurrentVolume);
            CString root = ZipPath::GetDrive(path) + "\\";
            if (!SetVolumeLabelA(root, label)) {
                code = -3;
                continue;
            }
            if (!OpenFile(path, CFile::modeCreate | CFile::modeReadWrite, false)) {
                code = -4;
                continue;
            }
            break;
        }
        m_iSpanMode = disks;
        m_file.SetFilePath(path);
        Flush();
    } else {
        // Each volume file is written under a working name beside its own
        // and placed with the others once the archive is closed whole: a
        // failure or a stop half-way leaves the files of those names as they
        // were. A volume that got nothing is made again under its name.
        CString name = GetVolumeName(false, path);
        m_iCurrentVolSize = m_iVolumeSize;
        if (m_parts.empty() || m_parts.back().second != name)
            m_parts.emplace_back(TakeWorkingName(path), name);
        CFileException error;
        if (!m_file.Open(m_parts.back().first, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite,
                         &error))
            throw new CFileException(error.m_cause, error.m_lOsError, name);
        // The archive's own name stays the base of every volume's name.
        m_file.SetFilePath(path);
    }
}

// After an exception the working files are discarded and the target names left alone. Otherwise
// the order is flush, close, rename: the file must be complete before it takes its name, and it
// cannot be renamed while this handle denies others access to it.
void CZipVolumeStorage::Close(bool afterException)
{
    CString beside = m_szBeside;
    // Emptied before anything can throw, so a second Close does not handle the same working name
    // again.
    m_szBeside.Empty();
    if (afterException) {
        m_file.Abort();
        RemoveWorking(beside);
        RemoveParts();
    } else {
        if (m_file.m_hFile != INVALID_HANDLE_VALUE) {
            try {
                Flush();
            } catch (CException*) {
                m_file.Abort();
                RemoveWorking(beside);
                RemoveParts();
                throw;
            }
            CString path = m_file.GetFilePath();
            m_file.Close();
            if (!beside.IsEmpty()) {
                if (!MoveFileExA(beside, path, MOVEFILE_REPLACE_EXISTING)) {
                    LONG error = static_cast<LONG>(GetLastError());
                    RemoveWorking(beside);
                    CFileException::ThrowOsError(error, path);
                }
                TellWorkingName(WideFromAnsi(beside), false);
            }
            PlaceParts(path);
        }
    }
    // After PlaceParts the list is empty and this does nothing. It matters when no file was open,
    // as after a failed change of volume, and working files remain.
    RemoveParts();
    m_pWriteBuffer.Release();
    m_iBytesInWriteBuffer = 0;
    m_iBytesWritten = 0;
    m_iCurrentVolume = -1;
    m_iSpanMode = notSpanned;
    m_bNewSpan = false;
}

// Changes bytes only if all of them are still in the buffer; on false nothing was touched. With
// the file pointer at 1000 and 200 bytes buffered, 12 bytes at 1014 go to buffer index 14, while
// 12 bytes at 1195 would end at 1207, past 1200, and are refused.
bool CZipVolumeStorage::PatchBuffered(ULONGLONG position, const char* data, int size)
{
    ULONGLONG start = m_file.GetPosition64();
    if (position < start || position + static_cast<ULONGLONG>(size) > start + static_cast<ULONGLONG>(m_iBytesInWriteBuffer))
        return false;
    std::memcpy(m_pWriteBuffer.Data() + (position - start), data, static_cast<size_t>(size));
    return true;
}

// Later writes take the path without volume limits. The list of parts is kept, so Close still
// places the volume files.
void CZipVolumeStorage::EndSpan()
{
    m_iSpanMode = notSpanned;
    m_bNewSpan = false;
}

namespace ZipPath {

// Gives c: for c:\x and \\server\share for a network path, without a closing backslash, which
// callers add. A relative path gives an empty string.
CString GetDrive(LPCSTR path)
{
    CString p = path;
    if (p.GetLength() >= 2 && p[1] == ':')
        return p.Left(2);
    if (p.GetLength() >= 2 && p[0] == '\\' && p[1] == '\\') {
        // \\server\share
        int server = p.Find('\\', 2);
        if (server < 0)
            return p;
        int share = p.Find('\\', server + 1);
        return share < 0 ? p : p.Left(share);
    }
    return CString();
}

// The closing separator is kept, so a file name can be appended directly. For c:a.zip the result
// is c:, and for a.zip it is empty.
CString GetFilePath(LPCSTR path)
{
    CString p = path;
    int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    if (slash >= 0)
        return p.Left(slash + 1);
    return GetDrive(path);
}

namespace {

CString FileName(LPCSTR path)
{
    CString p = path;
    int cut = std::max(std::max(p.ReverseFind('\\'), p.ReverseFind('/')), p.ReverseFind(':'));
    return p.Mid(cut + 1);
}

}  // namespace

// Only the last dot counts: a.b.zip gives a.b.
CString GetFileTitle(LPCSTR path)
{
    CString name = FileName(path);
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString GetFileExt(LPCSTR path)
{
    CString name = FileName(path);
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// Leading separators go as well, so the result is relative: c:\x\a becomes x\a.
CString WithoutDrive(LPCSTR path)
{
    CString p = CString(path).Mid(GetDrive(path).GetLength());
    p.TrimLeft("\\/");
    return p;
}

bool IsDriveRemovable(LPCSTR path)
{
    CString drive = GetDrive(path);
    // A path without a drive is judged by the drive of the current directory.
    if (drive.IsEmpty()) {
        char current[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, current);
        drive = GetDrive(current);
    }
    return GetDriveTypeA(drive + "\\") == DRIVE_REMOVABLE;
}

// Returns 1 for a file, -1 for a directory and 0 when the attributes cannot be read, so a test for
// nonzero covers both kinds.
int FileExists(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : 1;
}

// Creates missing parents first: c:\a\b recurses through c:\a down to c:, which counts as present,
// then makes a and b on the way back. A file already bearing the name makes CreateDirectoryA fail
// and the result false.
bool ForceDirectory(LPCSTR path)
{
    CString p = path;
    p.TrimRight("\\/");
    if (p.IsEmpty() || GetFilePath(p) == p || p == GetDrive(p))
        return true;
    if (FileExists(p) == -1)
        return true;
    CString parent = GetFilePath(p);
    if (!parent.IsEmpty() && !ForceDirectory(parent))
        return false;
    return CreateDirectoryA(p, nullptr) != FALSE;
}

}  // namespace ZipPath
