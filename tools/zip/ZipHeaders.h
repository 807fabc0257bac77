// One entry's header as the local and central records keep it, and the central
// directory with its end record.
#pragma once

#include "ZipBuffer.h"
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
    void ReadHeaders();
    // A spanned archive still on its first volume becomes an ordinary one.
    void ConvertSmallSpan();
    DWORD RemoveSpanData(char* volume, DWORD length);
    [[noreturn]] void ThrowBad() const;

    ZipEndRecord m_end;
    CZipVolumeStorage* m_pStorage = nullptr;
    CZipEntryHeader* m_pOpenedFile = nullptr;
    DWORD m_uEndOffset = 0;
    DWORD m_uBytesBeforeZip = 0;
    std::vector<CZipEntryHeader*> m_headers;
    CZipByteBuffer m_pLocalExtraField;
    bool m_bOnDisk = false;
    bool m_bDataDescriptor = false;
};
