// ZIP archives read and written by Kova's compress and uncompress dialogs:
// stored and deflated entries, optionally spanned over several volumes. Errors
// are thrown as CZipException* or CFileException*; an archive that saw one is
// closed before it reaches the caller. An archive that existed keeps a
// directory through any failure; a new one that failed is removed.
#pragma once

#include "NameRules.h"
#include "ZipException.h"
#include "ZipHeaders.h"
#include "ZipStorage.h"

#include <zlib.h>

#include <list>
#include <string>

struct CZipStreamState {
    z_stream m_stream = {};  // deflate, while an entry is added
    DWORD m_uCrc32 = 0;
    CZipByteBuffer m_pBuffer;
};

class CZipArchive {
public:
    enum { openExisting = 0, openReadOnly = 1, create = 2, createSpanned = 3 };
    enum { streamBufferSize = 16384, maxEntries = 65535 };
    // Entries from this size on have the free space of the target checked.
    enum { largeEntry = 1024 * 1024 };

    CZipArchive();
    virtual ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    void Open(LPCSTR path, int mode = openExisting, int volumeSize = 0);
    bool IsClosed(bool checkArchive = true) const;
    int GetEntryCount() const { return m_centralDir.GetCount(); }
    // The header of an entry, its name in the system's characters ("\\"
    // between its levels): what GetEntryName gives, each character the ANSI
    // code page lacks as "?".
    bool GetEntryInfo(CZipEntryHeader& info, int index) const;
    bool IsDirectory(int index);
    // The entry's name as its archive means it, in UTF-16: UTF-8 when the
    // archive says so (ZipNameAsUtf8), else from the OEM code page straight
    // (the ANSI code page lacks many of its letters), "\\" between its
    // levels. The files are made by this name. Empty for an invalid index
    // or a name whose bytes are no text in its code page.
    std::wstring GetEntryName(int index) const;
    // The entry's name as the archive stores it ("/" between its levels),
    // in UTF-16 as GetEntryName reads it: how a refusal names it, as it names
    // a tar.gz member. Empty for an invalid index.
    std::wstring GetStoredName(int index) const;
    // Why the entry is left out of an unpacking (a link, a device, encrypted,
    // Zip64, another compression method), by its central record and, for
    // Zip64's sizes, its local header; kZipEntryFine for one that unpacks.
    ZipEntryProblem EntryProblem(int index);
    bool AddFile(LPCSTR path, int level = -1, int bufferSize = 65535);
    // The same under the name given ("/" or "\\" between its folders).
    bool AddFileAs(LPCSTR path, LPCSTR name, int level = -1, int bufferSize = 65535);
    // The same for a file and a name in UTF-16 (beyond the ANSI code page),
    // read with the wide calls.
    bool AddFileAs(const std::wstring& path, const std::wstring& name, int level = -1, int bufferSize = 65535);
    // The file a new archive is being written to (it takes the archive's name
    // when closed whole); empty when none is.
    CString WorkingPath() const { return m_storage.WorkingPath(); }
    bool ExtractEntry(int index, LPCSTR folder, int bufferSize = 65535);
    // Whether the last ExtractEntry left its entry out because a level of its
    // path below the folder is a link or junction (it returned false).
    bool LastEntryThroughLink() const { return m_bThroughLink; }
    // Whether the last ExtractEntry left its entry out because its path is
    // longer than the system can make (it returned false, nothing made).
    bool LastEntryTooLong() const { return m_bTooLong; }
    // Why the last ExtractEntry left its entry out for what it is
    // (EntryProblem; it returned false, nothing made); kZipEntryFine else.
    ZipEntryProblem LastEntryProblem() const { return m_lastProblem; }
    // The target of an entry inside the folder by the one entry-name rule
    // (EntryPathOf); empty for a name it refuses, with the verdict
    // (kEntryLevelOutside or kEntryLevelUnusable) in *why. An absolute name
    // or one with a drive is refused as outside, never anchored in the
    // folder. "./" gives the folder itself.
    static std::wstring SafeTarget(LPCSTR folder, const std::wstring& name, EntryLevel* why = nullptr);
    // Whether the system can make an entry at the target SafeTarget gave in
    // the folder, by the one path-length rule (EntryPathFits), with room
    // for the working file it is written to beside its name.
    static bool TargetFits(LPCSTR folder, const std::wstring& target, bool isFolder);
    void Close(bool afterException = false);

    bool OpenEntry(int index);
    DWORD ReadEntry(void* buffer, DWORD size);
    bool CloseEntry(LPCSTR targetPath = nullptr);
    bool CloseEntry(CFile& target);
    // The same for a file written by its UTF-16 path.
    bool CloseEntry(CFile& target, const std::wstring& path);
    bool OpenNewEntry(CZipEntryHeader& header, int level = -1, LPCSTR path = nullptr);
    bool WriteNewEntry(const void* buffer, DWORD size);
    bool CloseNewEntry();

    // The disk-change callback for archives spanned over removable disks.
    void SetSpanCallback(CZipVolumeStorage::ChangeVolumeFunc callback, void* userData = nullptr);
    // Told before each chunk AddFile reads (the worker that adds a long file
    // looks there whether it was asked to stop); false ends the file,
    // AddFile then returns false with the entry still open. The callback may
    // close the archive: AddFile then returns false as well. ExtractEntry
    // asks it before each chunk it writes: false leaves the entry out part-way
    // (its working file removed) and ExtractEntry returns false.
    typedef bool (*ProgressFunc)(void* userData);
    void SetProgressCallback(ProgressFunc callback, void* userData = nullptr);
    // Told of every working name the archive takes beside a user's file and
    // lets go again (CZipVolumeStorage::WorkingNameFunc): a new archive's and
    // each extracted entry's.
    void SetWorkingNameCallback(CZipVolumeStorage::WorkingNameFunc callback, void* userData = nullptr)
    {
        m_storage.m_pWorkingNameFunc = callback;
        m_storage.m_pWorkingNameData = userData;
    }
    CString GetGlobalComment() const { return m_centralDir.m_szComment; }
    void SetGlobalComment(LPCSTR comment) { m_centralDir.m_szComment = comment; }

    bool m_bSlashChange = true;
    bool m_bOemConversion = true;
    bool m_bDetectZlibMemoryLeaks = true;

private:
    // Removes an extracted entry's working file (only the one written) and
    // lets its name go once it is gone.
    void LetWorkingGo(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& written);
    static voidpf Alloc(voidpf opaque, uInt items, uInt size);
    static void Free(voidpf opaque, voidpf address);
    void CheckForError(int zlibResult);
    void ThrowError(int code);
    void WriteStreamBuffer();
    // zlib's state lives from entry to entry: a fresh one per entry costs far
    // more than the small files it would compress.
    void NewStream();  // ends the old one; the allocator by the tracking flag
    void StartDeflate(int level);
    void EndStream();  // the deflate state and the reader's inflate state
    // The CRC comparison of an entry read to its end, and the entry's release.
    void CheckEntryCrc();
    bool CanOpenNewEntry() const;
    // The entry's name is `name` ("\\" or "/" between its levels).
    bool StartNewEntry(CZipEntryHeader& header, int level, const CFileStatus* status, const std::wstring& name);
    void EndEntry();
    // Throws the framework's disk-full exception when the folder cannot take
    // what the archive (first time in a folder) or the entry declares.
    void CheckFreeSpace(LPCSTR folder, const CZipEntryHeader& entry);

    CZipStreamState m_info;
    CZipVolumeStorage m_storage;
    std::list<void*> m_list;
    signed char m_iFileOpened = 0;
    CZipCentralDirectory m_centralDir;
    int m_iMethod = 0;
    bool m_bDeflating = false;
    ZipDataReader m_reader;  // an extracted entry's data (the archive library's one reader)
    int m_iStreamLevel = 0;
    CZipByteBuffer m_fileBuffer;  // the caller-sized chunks of AddFile and ExtractEntry
    CString m_szSpaceChecked;     // the folder whose free space took the whole archive
    std::wstring m_szLastFolder;  // the folder the last extracted file went into
    bool m_bNewArchive = false;   // opened to create: a failure removes it
    bool m_bThroughLink = false;  // the last extraction met a link on its way
    bool m_bTooLong = false;      // the last extraction's path was past the limit
    ZipEntryProblem m_lastProblem = kZipEntryFine;  // what the last extraction left out
    ULONGLONG m_uComprWritten = 0;  // the entry's compressed bytes, counted past 4 GB
    ProgressFunc m_pProgress = nullptr;
    void* m_pProgressData = nullptr;
};
