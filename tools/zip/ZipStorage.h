// The archive file under the ZIP classes: buffered writes, and archives spanned
// over removable disks or numbered volume files (name.000, name.001, ... name.zip).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZipBuffer.h"
#include "core/File.h"

class CBigFile : public CFile {
    DECLARE_DYNAMIC(CBigFile)
public:
    // 64-bit seek; throws the framework's file exception on failure.
    ULONGLONG SetFilePointer(LONG lowPart, LONG highPart, DWORD moveMethod);
    // The framework's positions stop at 2 GB; archives go up to 4 GB.
    ULONGLONG Seek64(LONGLONG offset, DWORD from);
    ULONGLONG GetPosition64() const;
    ULONGLONG GetLength64() const;
    void SetLength64(ULONGLONG length);
    void Write(const void* lpBuf, UINT nCount) override;
};

// A seam for the tests: called before every write to an archive file and
// every read of a file being added, with the position written at (or the bytes
// of the source read so far) and the size; it may throw what a failing disk or
// file would. Null (the default) leaves the files alone.
enum { zipArchiveWrite = 0, zipSourceRead = 1 };
typedef void (*ZipIoFaultFunc)(int kind, ULONGLONG position, UINT size);
void ZipSetIoFault(ZipIoFaultFunc fault);
void ZipCheckIo(int kind, ULONGLONG position, UINT size);

class CZipVolumeStorage {
public:
    // volume number, code (> 0 bytes needed, -1 insert volume, -2 file exists,
    // -3 label not set, -4 file not created), user data; false aborts.
    typedef bool (*ChangeVolumeFunc)(int volume, int code, void* userData);

    enum { notSpanned = 0, disks = 1, volumeFiles = 2, detectSpan = 3, detectVolumeFiles = 4 };
    enum { openExisting = 0, openReadOnly = 1, create = 2, createSpanned = 3 };

    CZipVolumeStorage() = default;
    CZipVolumeStorage(const CZipVolumeStorage&) = delete;
    CZipVolumeStorage& operator=(const CZipVolumeStorage&) = delete;

    void Open(LPCSTR path, int mode, int volumeSize);
    UINT Read(void* buffer, UINT size, bool atOnce);
    void Write(const void* buffer, UINT size, bool atOnce);
    void Flush();
    ULONGLONG GetPosition() const;
    int GetFreeInBuffer() const { return m_iWriteBufferSize - m_iBytesInWriteBuffer; }
    int VolumeLeft() const;
    void ChangeVolume(int number);
    void NextVolume(int bytesNeeded);
    void UpdateSpanMode(int number);
    void Close(bool afterException);
    CString GetVolumeName(bool last, LPCSTR path = nullptr) const;

    // 0 not spanned, 1 a spanned archive being created, -1 an existing spanned one.
    int GetSpanMode() const { return m_iSpanMode == notSpanned ? 0 : (m_bNewSpan ? 1 : -1); }
    int GetCurrentVolume() const { return m_iCurrentVolume; }
    bool IsClosed(bool checkVolume) const;
    // The bytes still buffered (the small-archive conversion works on them).
    char* WriteBufferData() { return m_pWriteBuffer.Data(); }
    int BytesInWriteBuffer() const { return m_iBytesInWriteBuffer; }
    DWORD BytesWrittenToVolume() const { return m_iBytesWritten; }
    void SetBytesInWriteBuffer(int bytes) { m_iBytesInWriteBuffer = bytes; }
    // Overwrites bytes that are still in the write buffer; false when they are not.
    bool PatchBuffered(ULONGLONG position, const char* data, int size);
    // Drops what is still buffered (after a failed write, before a recovery).
    void DiscardBuffer() { m_iBytesInWriteBuffer = 0; }
    // Where the buffered bytes go in the file of an unspanned archive, also
    // after their write failed half-way.
    ULONGLONG BufferStart() const { return m_bFlushFailed ? m_uFailedFlushAt : m_file.GetPosition64(); }
    // The archive being created fitted on its first volume and is now ordinary.
    void EndSpan();

    int m_iWriteBufferSize = 65535;
    void* m_pCallbackData = nullptr;
    CBigFile m_file;
    // The name a new archive is written under until it is closed whole; empty
    // otherwise.
    const CString& WorkingPath() const { return m_szBeside; }
    // Told of each working name beside a user's file (a new archive, an
    // extracted entry): taken before a byte is written under it, let go once
    // it is placed or removed, so that a program ended between the two can
    // find what it left. A working file that could not be removed stays told.
    typedef void (*WorkingNameFunc)(void* userData, const std::wstring& path, bool taken);
    WorkingNameFunc m_pWorkingNameFunc = nullptr;
    void* m_pWorkingNameData = nullptr;
    void TellWorkingName(const std::wstring& path, bool taken) const;
    int m_iSpanMode = notSpanned;
    ChangeVolumeFunc m_pChangeVolumeFunc = nullptr;

private:
    bool OpenFile(LPCSTR path, UINT flags, bool throwOnFailure);
    void WriteInternal(const char* buffer, UINT size);
    void CallCallback(int code);
    [[noreturn]] void Throw(int code) const;
    // Deletes a working file this storage made and lets its name go once it
    // is gone.
    void RemoveWorking(const CString& beside);
    // A working name beside the archive, told as taken.
    CString TakeWorkingName(LPCSTR path);
    // The volume files of a new spanned archive: removed after a failure, or
    // given their names (the last the archive's) once it is whole.
    void RemoveParts();
    void PlaceParts(LPCSTR path);

    int m_iVolumeSize = 0;
    int m_iBytesInWriteBuffer = 0;
    int m_iCurrentVolSize = 0;
    bool m_bNewSpan = false;
    CZipByteBuffer m_pWriteBuffer;
    DWORD m_iBytesWritten = 0;
    int m_iCurrentVolume = -1;
    bool m_bFlushFailed = false;
    ULONGLONG m_uFailedFlushAt = 0;
    CString m_szBeside;  // the file a new archive is written to until it is closed
    // A new spanned archive's volume files so far: each one's working name and
    // its own name.
    std::vector<std::pair<CString, CString>> m_parts;
};

// Path helpers shared by the archive and its storage.
namespace ZipPath {
CString GetFilePath(LPCSTR path);  // drive and folder with the trailing backslash
CString GetFileTitle(LPCSTR path);
CString GetFileExt(LPCSTR path);
CString GetDrive(LPCSTR path);
CString WithoutDrive(LPCSTR path);  // also drops the leading backslashes
bool IsDriveRemovable(LPCSTR path);
int FileExists(LPCSTR path);  // 1 file, -1 directory, 0 nothing
bool ForceDirectory(LPCSTR path);
}  // namespace ZipPath
