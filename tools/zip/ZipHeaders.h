// One entry's header as the local and central records keep it, and the central
// directory with its end record.
#pragma once

#include "ZipBuffer.h"
#include "ZipException.h"
#include "ZipFormat.h"
#include "ZipStorage.h"
#include "core/Time.h"

#include <vector>

// The numeric fields come from ZipHeaderFields; the texts are the framework's.
class CZipEntryHeader : public ZipHeaderFields {
public:
    enum { centralSize = 46, localSize = 30, descriptorSize = 16 };

    CZipEntryHeader() = default;
    virtual ~CZipEntryHeader() = default;

    bool ReadCentral(CZipVolumeStorage* storage);
    DWORD WriteCentral(CZipVolumeStorage* storage);
    void WriteLocal(CZipVolumeStorage* storage);
    bool CheckLocal(CZipVolumeStorage* storage, WORD& extraLength, bool& dataDescriptor);
    bool PrepareData(int level, bool spanned);
    void SetTime(const CTime& time);
    CTime GetTime() const;
    DWORD GetSize() const { return static_cast<DWORD>(centralSize + VariableSize()); }
    bool IsDirectory() const;
    // Name, extra field and comment from the block that follows the fixed part.
    void TakeTexts(const char* texts);

    CString m_szFileName;
    CZipByteBuffer m_pExtraField;
    CString m_szComment;
};

class CZipCentralDirectory {
public:
    CZipCentralDirectory() = default;
    ~CZipCentralDirectory() { Clear(); }
    CZipCentralDirectory(const CZipCentralDirectory&) = delete;
    CZipCentralDirectory& operator=(const CZipCentralDirectory&) = delete;

    void Init(CZipVolumeStorage* storage) { m_pStorage = storage; }
    void Read();
    void Clear();
    bool IsValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_headers.size()); }
    void OpenEntry(int index);
    // The 30 fixed bytes of an entry's local header, read without opening
    // the entry; false when an ordinary archive does not hold them there.
    bool ReadLocalRecord(int index, unsigned char* record);
    // Checks the data descriptor when the entry was read to its end.
    void CloseEntry(bool readToEnd);
    void AddNewEntry(const CZipEntryHeader& header);
    void CloseNewEntry();
    void Write();
    // After a failure while an archive that existed was being changed: the
    // unfinished entry (when one was being added) is cut off and the directory
    // written again, so that the archive never stays without one. Throws nothing.
    void Recover();

    int GetCount() const { return static_cast<int>(m_headers.size()); }
    CZipEntryHeader* GetHeader(int index) { return m_headers[static_cast<size_t>(index)]; }
    CZipEntryHeader* CurrentEntry() { return m_pOpenedFile; }
    DWORD BytesBeforeZip() const { return m_uBytesBeforeZip; }

    CString m_szComment;

private:
    void ReadHeaders();
    // A spanned archive still on its first volume becomes an ordinary one.
    void ConvertSmallSpan();
    DWORD RemoveSpanData(char* volume, DWORD length);
    // The same on the volume's file, through a buffer of bounded size; gives the new length.
    ULONGLONG RemoveSpanDataInFile();
    [[noreturn]] void ThrowBad(int code = CZipException::internalBadZipFile) const;
    // The directory's offset for a file position; past 4 GB it is refused.
    DWORD DirectoryOffset(ULONGLONG position) const;
    // Cuts the file at `end` and writes the directory there; false on failure.
    bool WriteAt(ULONGLONG end);
    // Writes what of the finished entries is still buffered; false on failure.
    bool KeepFinishedEntries();

    ZipEndRecord m_end;
    CZipVolumeStorage* m_pStorage = nullptr;
    CZipEntryHeader* m_pOpenedFile = nullptr;
    ULONGLONG m_uEndOffset = 0;
    // Where the directory of the archive as opened began, how many entries it
    // had, and where the entries finished since then end: a failed change goes
    // back to one of the two.
    ULONGLONG m_uSavedEnd = 0;
    ULONGLONG m_uEntriesEnd = 0;
    size_t m_savedCount = 0;
    std::vector<uint32_t> m_sortedOffsets;  // of an unspanned archive's entries, as read
    DWORD m_uBytesBeforeZip = 0;
    std::vector<CZipEntryHeader*> m_headers;
    CZipByteBuffer m_pLocalExtraField;
    bool m_bOnDisk = false;
    bool m_bAdding = false;  // the last header is an entry being added, from AddNewEntry on
    bool m_bDataDescriptor = false;
};
