#include "ZipHeaders.h"

#include "ZipException.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void ThrowBadZip(CZipVolumeStorage* storage)
{
    ThrowZipException(CZipException::internalBadZipFile, storage->m_file.GetFilePath());
}

const unsigned char* Bytes(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

unsigned char* Bytes(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

}  // namespace

bool CZipEntryHeader::IsDirectory() const
{
    if (m_uExternalAttr & FILE_ATTRIBUTE_DIRECTORY)
        return true;
    int length = m_szFileName.GetLength();
    return length > 0 && (m_szFileName[length - 1] == '/' || m_szFileName[length - 1] == '\\');
}

bool CZipEntryHeader::ReadCentral(CZipVolumeStorage* storage)
{
    char record[centralSize];
    storage->Read(record, centralSize, true);
    if (!ParseCentralHeader(Bytes(record), *this))
        return false;
    // One block for name, extra field and comment: all must sit on one volume.
    CZipByteBuffer texts(static_cast<int>(VariableSize()));
    if (texts.GetSize() > 0)
        storage->Read(texts.Data(), static_cast<UINT>(texts.GetSize()), true);
    TakeTexts(texts.Data());
    return true;
}

void CZipEntryHeader::TakeTexts(const char* texts)
{
    m_szFileName = CString(texts, m_uFileNameSize);
    m_pExtraField.Allocate(m_uExtraFieldSize);
    if (m_uExtraFieldSize > 0)
        std::memcpy(m_pExtraField.Data(), texts + m_uFileNameSize, m_uExtraFieldSize);
    m_szComment = CString(texts + m_uFileNameSize + m_uExtraFieldSize, m_uCommentSize);
}

DWORD CZipEntryHeader::WriteCentral(CZipVolumeStorage* storage)
{
    m_uExtraFieldSize = 0;
    m_uCommentSize = static_cast<WORD>(std::min(m_szComment.GetLength(), 65535));
    CZipByteBuffer record(static_cast<int>(GetSize()));
    char* p = record.Data();
    FormatCentralHeader(*this, Bytes(p));
    std::memcpy(p + centralSize, static_cast<LPCSTR>(m_szFileName), m_uFileNameSize);
    std::memcpy(p + centralSize + m_uFileNameSize, static_cast<LPCSTR>(m_szComment), m_uCommentSize);
    storage->Write(p, static_cast<UINT>(record.GetSize()), true);
    return static_cast<DWORD>(record.GetSize());
}

void CZipEntryHeader::WriteLocal(CZipVolumeStorage* storage)
{
    int extra = std::min(m_pExtraField.GetSize(), 65535);
    int size = localSize + m_uFileNameSize + extra;
    CZipByteBuffer record(size);
    char* p = record.Data();
    // CRC and sizes are not known yet: rewritten after the data or carried by a descriptor.
    FormatLocalHeader(*this, static_cast<WORD>(extra), Bytes(p));
    std::memcpy(p + localSize, static_cast<LPCSTR>(m_szFileName), m_uFileNameSize);
    if (extra > 0)
        std::memcpy(p + localSize + m_uFileNameSize, m_pExtraField.Data(), static_cast<size_t>(extra));
    storage->Write(p, static_cast<UINT>(size), true);
    m_pExtraField.Release();
    m_uExtraFieldSize = 0;
    m_uDiskStart = static_cast<WORD>(storage->GetCurrentVolume());
    m_uOffset = storage->GetPosition() - static_cast<DWORD>(size);
}

bool CZipEntryHeader::CheckLocal(CZipVolumeStorage* storage, WORD& extraLength, bool& dataDescriptor)
{
    // The header and the name were written as one block: one read takes both.
    CZipByteBuffer record(localSize + m_uFileNameSize);
    storage->Read(record.Data(), static_cast<UINT>(record.GetSize()), true);
    return CheckLocalHeader(Bytes(record.Data()), *this, extraLength, dataDescriptor);
}

bool CZipEntryHeader::PrepareData(int level, bool spanned)
{
    if (m_szComment.GetLength() > 65535)
        m_szComment = m_szComment.Left(65535);
    return PrepareHeaderFields(*this, level, spanned, static_cast<size_t>(m_szFileName.GetLength()),
                               static_cast<size_t>(m_pExtraField.GetSize()),
                               static_cast<size_t>(m_szComment.GetLength()));
}

void CZipEntryHeader::SetTime(const CTime& time)
{
    struct tm local;
    time.GetLocalTm(&local);
    PackDosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                    m_uModDate, m_uModTime);
}

CTime CZipEntryHeader::GetTime() const
{
    FILETIME local;
    if (!DosDateTimeToFileTime(m_uModDate, m_uModTime, &local))
        return CTime();
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&local, &st) || st.wYear < 1980)
        return CTime();
    return CTime(st);
}

void CZipCentralDirectory::ThrowBad() const
{
    ThrowBadZip(m_pStorage);
}

void CZipCentralDirectory::Clear()
{
    for (CZipEntryHeader* header : m_headers)
        delete header;
    m_headers.clear();
    m_pOpenedFile = nullptr;
    m_pLocalExtraField.Release();
    m_bOnDisk = false;
    m_bDataDescriptor = false;
    m_uBytesBeforeZip = 0;
    m_end = ZipEndRecord();
    m_szComment.Empty();
}

void CZipCentralDirectory::Read()
{
    // The record and its comment lie in the last 65557 bytes: one read takes them.
    CFile& file = m_pStorage->m_file;
    DWORD length = file.GetLength();
    DWORD span = std::min<DWORD>(length, kZipEndSearch);
    CZipByteBuffer tail(static_cast<int>(span));
    file.Seek(static_cast<LONG>(length - span), CFile::begin);
    if (span == 0 || file.Read(tail.Data(), span) != span)
        ThrowBad();
    long long found = FindEndRecord(Bytes(tail.Data()), span);
    if (found < 0)
        ThrowBad();
    m_uEndOffset = length - span + static_cast<DWORD>(found);
    const char* record = tail.Data() + found;
    ParseEndRecord(Bytes(record), m_end);
    m_pStorage->UpdateSpanMode(m_end.thisDisk);
    uint32_t before = 0;
    if (!CheckEndRecord(m_end, m_uEndOffset, length, m_pStorage->GetSpanMode() != 0, before))
        ThrowBad();
    m_szComment = CString(record + kZipEndSize, m_end.commentSize);
    m_uBytesBeforeZip = before;
    m_bOnDisk = true;
    m_pStorage->ChangeVolume(m_end.diskWithDirectory);
    m_pStorage->m_file.Seek(static_cast<LONG>(m_uBytesBeforeZip + m_end.directoryOffset), CFile::begin);
    ReadHeaders();
}

void CZipCentralDirectory::ReadHeaders()
{
    m_headers.reserve(m_end.totalEntries);
    if (m_pStorage->GetSpanMode() == 0) {
        // The whole directory lies inside the file (checked with the end record): one read.
        if (m_end.directorySize > 0x7FFFFFFF)
            ThrowBad();
        CZipByteBuffer block(static_cast<int>(m_end.directorySize));
        if (block.GetSize() > 0)
            m_pStorage->Read(block.Data(), static_cast<UINT>(block.GetSize()), true);
        std::vector<ZipCentralEntry> entries;
        if (!ParseCentralDirectory(Bytes(block.Data()), m_end.directorySize, m_end.totalEntries, entries))
            ThrowBad();
        for (const ZipCentralEntry& entry : entries) {
            CZipEntryHeader* header = new CZipEntryHeader;
            m_headers.push_back(header);
            static_cast<ZipHeaderFields&>(*header) = entry.fields;
            header->TakeTexts(block.Data() + entry.nameAt);
        }
        return;
    }
    // Spanned: header by header, each whole on one volume.
    DWORD consumed = 0;
    for (int i = 0; i < m_end.totalEntries; ++i) {
        CZipEntryHeader* header = new CZipEntryHeader;
        m_headers.push_back(header);
        if (!header->ReadCentral(m_pStorage))
            ThrowBad();
        consumed += header->GetSize();
        if (consumed > m_end.directorySize)
            ThrowBad();
    }
}

void CZipCentralDirectory::OpenEntry(int index)
{
    CZipEntryHeader* header = m_headers[static_cast<size_t>(index)];
    // In an ordinary archive every entry is on volume 0; any other number would
    // reopen the archive file itself as if it were another volume.
    if (m_pStorage->GetSpanMode() == 0 && header->m_uDiskStart != 0)
        ThrowBad();
    m_pStorage->ChangeVolume(header->m_uDiskStart);
    m_pStorage->m_file.Seek(static_cast<LONG>(m_uBytesBeforeZip + header->m_uOffset), CFile::begin);
    WORD extraLength = 0;
    bool descriptor = false;
    if (!header->CheckLocal(m_pStorage, extraLength, descriptor))
        ThrowBad();
    m_pLocalExtraField.Allocate(extraLength);
    if (extraLength > 0)
        m_pStorage->Read(m_pLocalExtraField.Data(), extraLength, true);
    // The data must lie inside the file before any of it is read.
    if (m_pStorage->GetSpanMode() == 0 &&
        static_cast<ULONGLONG>(m_pStorage->m_file.GetPosition()) + header->m_uComprSize >
            m_pStorage->m_file.GetLength())
        ThrowBad();
    m_bDataDescriptor = descriptor;
    m_pOpenedFile = header;
}

void CZipCentralDirectory::CloseEntry(bool readToEnd)
{
    if (m_pOpenedFile && m_bDataDescriptor && readToEnd) {
        char signature[4];
        m_pStorage->Read(signature, 4, false);
        if (std::memcmp(signature, kZipDescriptorSignature, 4) != 0)
            m_pStorage->m_file.Seek(-4, CFile::current);
        char values[12];
        m_pStorage->Read(values, 12, false);
        if (!CrcAndSizesMatch(Bytes(values), *m_pOpenedFile))
            ThrowBad();
    }
    m_pOpenedFile = nullptr;
    m_bDataDescriptor = false;
    m_pLocalExtraField.Release();
}

void CZipCentralDirectory::AddNewEntry(const CZipEntryHeader& header)
{
    CZipEntryHeader* copy = new CZipEntryHeader(header);
    m_headers.push_back(copy);
    m_pOpenedFile = copy;
    if (m_bOnDisk) {
        // New entries take the old directory's place; it is written again at close.
        m_pStorage->Flush();
        m_pStorage->m_file.SetLength(m_uBytesBeforeZip + m_end.directoryOffset);
        m_pStorage->m_file.SeekToEnd();
        m_bOnDisk = false;
    }
    m_bDataDescriptor = m_pStorage->GetSpanMode() == 1;
}

void CZipCentralDirectory::CloseNewEntry()
{
    CZipEntryHeader* header = m_pOpenedFile;
    if (!header)
        return;
    if (!m_bDataDescriptor) {
        char values[12];
        PutCrcAndSizes(Bytes(values), *header);
        // A small entry is still whole in the write buffer: no file access then.
        if (!m_pStorage->PatchBuffered(header->m_uOffset + 14, values, sizeof values)) {
            m_pStorage->Flush();
            CFile& file = m_pStorage->m_file;
            file.Seek(static_cast<LONG>(header->m_uOffset + 14), CFile::begin);
            file.Write(values, sizeof values);
            file.SeekToEnd();
        }
    } else {
        char descriptor[kZipDescriptorSize];
        std::memcpy(descriptor, kZipDescriptorSignature, 4);
        PutCrcAndSizes(Bytes(descriptor + 4), *header);
        m_pStorage->Write(descriptor, sizeof descriptor, true);
    }
    header->m_uOffset -= m_uBytesBeforeZip;
    m_pOpenedFile = nullptr;
    m_bDataDescriptor = false;
}

void CZipCentralDirectory::Write()
{
    if (m_bOnDisk)
        return;
    if (m_pStorage->GetSpanMode() == 0) {
        m_pStorage->Flush();
        m_pStorage->m_file.SeekToEnd();
    }
    if (m_szComment.GetLength() > 65535)
        m_szComment = m_szComment.Left(65535);
    m_end.commentSize = static_cast<WORD>(m_szComment.GetLength());
    if (m_pStorage->GetSpanMode() == 1 && m_pStorage->GetCurrentVolume() == 0)
        ConvertSmallSpan();
    m_end.diskEntries = 0;
    int lastVolume = m_pStorage->GetCurrentVolume();
    m_end.directorySize = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        DWORD size = m_headers[i]->WriteCentral(m_pStorage);
        int volume = m_pStorage->GetCurrentVolume();
        if (i == 0) {
            m_end.diskWithDirectory = static_cast<WORD>(volume);
            m_end.directoryOffset = m_pStorage->GetPosition() - size - m_uBytesBeforeZip;
            m_end.diskEntries = 0;
        } else if (volume != lastVolume) {
            m_end.diskEntries = 0;
        }
        lastVolume = volume;
        m_end.diskEntries++;
        m_end.directorySize += size;
    }
    if (m_headers.empty()) {
        m_end.diskWithDirectory = static_cast<WORD>(m_pStorage->GetCurrentVolume());
        m_end.directoryOffset = m_pStorage->GetPosition() - m_uBytesBeforeZip;
    }
    int recordSize = static_cast<int>(kZipEndSize) + m_end.commentSize;
    // A record that will not fit goes whole onto a fresh volume, where it
    // describes a directory that lies on earlier ones.
    if (m_pStorage->GetSpanMode() == 1 && m_pStorage->VolumeLeft() < recordSize) {
        m_pStorage->NextVolume(recordSize);
        m_end.diskEntries = 0;
        if (m_headers.empty()) {
            m_end.diskWithDirectory = 0;
            m_end.directoryOffset = 0;
        }
    }
    m_end.thisDisk = static_cast<WORD>(m_pStorage->GetCurrentVolume());
    m_end.totalEntries = static_cast<WORD>(m_headers.size());
    CZipByteBuffer record(recordSize);
    FormatEndRecord(m_end, Bytes(record.Data()));
    std::memcpy(record.Data() + kZipEndSize, static_cast<LPCSTR>(m_szComment), m_end.commentSize);
    m_pStorage->Write(record.Data(), static_cast<UINT>(recordSize), true);
    m_bOnDisk = true;
}

DWORD CZipCentralDirectory::RemoveSpanData(char* volume, DWORD length)
{
    std::vector<ZipHeaderFields*> headers(m_headers.begin(), m_headers.end());
    size_t newLength = 0;
    if (!::RemoveSpanData(Bytes(volume), length, headers, newLength))
        ThrowBad();
    return static_cast<DWORD>(newLength);
}

void CZipCentralDirectory::ConvertSmallSpan()
{
    DWORD directorySize = static_cast<DWORD>(kZipEndSize) + m_end.commentSize;
    for (CZipEntryHeader* header : m_headers)
        directorySize += header->GetSize();
    long long saved = 4 + static_cast<long long>(kZipDescriptorSize) * m_headers.size();
    if (m_pStorage->VolumeLeft() < static_cast<long long>(directorySize) - saved)
        return;
    if (m_pStorage->BytesWrittenToVolume() == 0 &&
        m_pStorage->GetFreeInBuffer() >= static_cast<int>(directorySize)) {
        DWORD length = RemoveSpanData(m_pStorage->WriteBufferData(), m_pStorage->BytesInWriteBuffer());
        m_pStorage->SetBytesInWriteBuffer(static_cast<int>(length));
    } else {
        // The volume is no larger than its size limit, so it is rewritten from memory.
        m_pStorage->Flush();
        CFile& file = m_pStorage->m_file;
        DWORD fileLength = file.GetLength();
        CZipByteBuffer volume(static_cast<int>(fileLength));
        file.SeekToBegin();
        if (file.Read(volume.Data(), fileLength) != fileLength)
            ThrowBad();
        DWORD length = RemoveSpanData(volume.Data(), fileLength);
        file.SeekToBegin();
        file.Write(volume.Data(), length);
        file.SetLength(length);
    }
    m_pStorage->EndSpan();
    m_bDataDescriptor = false;
}
