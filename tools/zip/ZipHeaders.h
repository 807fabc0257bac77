// One entry's header as the local and central records keep it, and the central
// directory with its end record.
#pragma once

#include "ZipBuffer.h"
#include "ZipStorage.h"
#include "core/Time.h"

#include <vector>

class CZipEntryHeader {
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
    DWORD GetSize() const { return centralSize + m_uFileNameSize + m_uExtraFieldSize + m_uCommentSize; }
    bool IsDirectory() const;

    DWORD m_uSignature = 0x02014b50;
    WORD m_uVersionMadeBy = 20;
    WORD m_uVersionNeeded = 20;
    WORD m_uFlag = 0;
    WORD m_uMethod = 8;
    WORD m_uModTime = 0;
    WORD m_uModDate = 0;
    DWORD m_uCrc32 = 0;
    DWORD m_uComprSize = 0;
    DWORD m_uUncomprSize = 0;
    WORD m_uFileNameSize = 0;
    WORD m_uExtraFieldSize = 0;
    WORD m_uCommentSize = 0;
    WORD m_uDiskStart = 0;
    WORD m_uInternalAttr = 0;
    DWORD m_uExternalAttr = 0x20;
    DWORD m_uOffset = 0;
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
    // Checks the data descriptor when the entry was read to its end.
    void CloseEntry(bool readToEnd);
    void AddNewEntry(const CZipEntryHeader& header);
    void CloseNewEntry();
    void Write();

    int GetCount() const { return static_cast<int>(m_headers.size()); }
    CZipEntryHeader* GetHeader(int index) { return m_headers[static_cast<size_t>(index)]; }
    CZipEntryHeader* CurrentEntry() { return m_pOpenedFile; }
    DWORD BytesBeforeZip() const { return m_uBytesBeforeZip; }

    CString m_szComment;

private:
    DWORD LocateEndRecord();
    // A spanned archive still on its first volume becomes an ordinary one.
    void ConvertSmallSpan();
    DWORD RemoveSpanData(char* volume, DWORD length);
    [[noreturn]] void ThrowBad() const;

    WORD m_uThisDisk = 0;
    WORD m_uDiskWithCD = 0;
    WORD m_uDiskEntriesNo = 0;
    WORD m_uEntriesNumber = 0;
    DWORD m_uSize = 0;
    DWORD m_uOffset = 0;
    WORD m_uCommentSize = 0;
    CZipVolumeStorage* m_pStorage = nullptr;
    CZipEntryHeader* m_pOpenedFile = nullptr;
    DWORD m_uEndOffset = 0;
    DWORD m_uBytesBeforeZip = 0;
    std::vector<CZipEntryHeader*> m_headers;
    CZipByteBuffer m_pLocalExtraField;
    bool m_bOnDisk = false;
    bool m_bDataDescriptor = false;
};
