#include "ZipHeaders.h"

#include "ZipException.h"

#include <algorithm>
#include <cstring>

namespace {

const char LocalSignature[4] = {'P', 'K', 3, 4};
const char CentralSignature[4] = {'P', 'K', 1, 2};
const char EndSignature[4] = {'P', 'K', 5, 6};
const char DescriptorSignature[4] = {'P', 'K', 7, 8};
const int EndRecordSize = 22;
const int EndSearchLimit = 65535 + EndRecordSize;
const WORD DataDescriptorFlag = 8;
const DWORD MaxNameLength = 65535;

WORD GetWord(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<WORD>(u[0] | (u[1] << 8));
}

DWORD GetDword(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<DWORD>(u[0]) | (static_cast<DWORD>(u[1]) << 8) | (static_cast<DWORD>(u[2]) << 16) |
           (static_cast<DWORD>(u[3]) << 24);
}

void PutWord(char* p, WORD value)
{
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>(value >> 8);
}

void PutDword(char* p, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void ThrowBadZip(CZipVolumeStorage* storage)
{
    ThrowZipException(CZipException::internalBadZipFile, storage->m_file.GetFilePath());
}

// CRC-32 and both sizes, as the local header and the data descriptor keep them.
void PutCrcAndSizes(char* p, const CZipEntryHeader& header)
{
    PutDword(p, header.m_uCrc32);
    PutDword(p + 4, header.m_uComprSize);
    PutDword(p + 8, header.m_uUncomprSize);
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
    if (std::memcmp(record, CentralSignature, 4) != 0)
        return false;
    m_uSignature = GetDword(record);
    m_uVersionMadeBy = GetWord(record + 4);
    m_uVersionNeeded = GetWord(record + 6);
    m_uFlag = GetWord(record + 8);
    m_uMethod = GetWord(record + 10);
    m_uModTime = GetWord(record + 12);
    m_uModDate = GetWord(record + 14);
    m_uCrc32 = GetDword(record + 16);
    m_uComprSize = GetDword(record + 20);
    m_uUncomprSize = GetDword(record + 24);
    m_uFileNameSize = GetWord(record + 28);
    m_uExtraFieldSize = GetWord(record + 30);
    m_uCommentSize = GetWord(record + 32);
    m_uDiskStart = GetWord(record + 34);
    m_uInternalAttr = GetWord(record + 36);
    m_uExternalAttr = GetDword(record + 38);
    m_uOffset = GetDword(record + 42);
    // One block for name, extra field and comment: all must sit on one volume.
    int rest = m_uFileNameSize + m_uExtraFieldSize + m_uCommentSize;
    CZipByteBuffer tail(rest);
    if (rest > 0)
        storage->Read(tail.Data(), static_cast<UINT>(rest), true);
    m_szFileName = CString(tail.Data(), m_uFileNameSize);
    m_pExtraField.Allocate(m_uExtraFieldSize);
    if (m_uExtraFieldSize > 0)
        std::memcpy(m_pExtraField.Data(), tail.Data() + m_uFileNameSize, m_uExtraFieldSize);
    m_szComment = CString(tail.Data() + m_uFileNameSize + m_uExtraFieldSize, m_uCommentSize);
    return true;
}

DWORD CZipEntryHeader::WriteCentral(CZipVolumeStorage* storage)
{
    m_uExtraFieldSize = 0;
    m_uCommentSize = static_cast<WORD>(std::min(m_szComment.GetLength(), 65535));
    CZipByteBuffer record(static_cast<int>(GetSize()));
    char* p = record.Data();
    std::memcpy(p, CentralSignature, 4);
    PutWord(p + 4, m_uVersionMadeBy);
    PutWord(p + 6, m_uVersionNeeded);
    PutWord(p + 8, m_uFlag);
    PutWord(p + 10, m_uMethod);
    PutWord(p + 12, m_uModTime);
    PutWord(p + 14, m_uModDate);
    PutCrcAndSizes(p + 16, *this);
    PutWord(p + 28, m_uFileNameSize);
    PutWord(p + 30, 0);
    PutWord(p + 32, m_uCommentSize);
    PutWord(p + 34, m_uDiskStart);
    PutWord(p + 36, m_uInternalAttr);
    PutDword(p + 38, m_uExternalAttr);
    PutDword(p + 42, m_uOffset);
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
    std::memcpy(p, LocalSignature, 4);
    PutWord(p + 4, m_uVersionNeeded);
    PutWord(p + 6, m_uFlag);
    PutWord(p + 8, m_uMethod);
    PutWord(p + 10, m_uModTime);
    PutWord(p + 12, m_uModDate);
    // CRC and sizes are not known yet: rewritten after the data or carried by a descriptor.
    PutDword(p + 14, 0);
    PutDword(p + 18, 0);
    PutDword(p + 22, 0);
    PutWord(p + 26, m_uFileNameSize);
    PutWord(p + 28, static_cast<WORD>(extra));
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
    char record[localSize];
    storage->Read(record, localSize, true);
    if (std::memcmp(record, LocalSignature, 4) != 0)
        return false;
    WORD flag = GetWord(record + 6);
    WORD method = GetWord(record + 8);
    if (method != m_uMethod || (method != 0 && method != 8))
        return false;
    if (GetWord(record + 26) != m_uFileNameSize)
        return false;
    dataDescriptor = (flag & DataDescriptorFlag) != 0;
    if (!dataDescriptor &&
        (GetDword(record + 14) != m_uCrc32 || GetDword(record + 18) != m_uComprSize ||
         GetDword(record + 22) != m_uUncomprSize))
        return false;
    extraLength = GetWord(record + 28);
    if (m_uFileNameSize > 0) {
        CZipByteBuffer name(m_uFileNameSize);
        storage->Read(name.Data(), m_uFileNameSize, true);
    }
    return true;
}

bool CZipEntryHeader::PrepareData(int level, bool spanned)
{
    m_uSignature = 0x02014b50;
    m_uVersionMadeBy = 20;
    m_uVersionNeeded = 20;
    if (m_uMethod != 0 && m_uMethod != 8)
        m_uMethod = 8;
    m_uFlag = 0;
    if (m_uMethod == 8) {
        if (level == 1)
            m_uFlag = 6;
        else if (level == 2)
            m_uFlag = 4;
        else if (level == 8 || level == 9)
            m_uFlag = 2;
    }
    if (spanned)
        m_uFlag |= DataDescriptorFlag;
    m_uCrc32 = 0;
    m_uComprSize = 0;
    m_uUncomprSize = 0;
    if (static_cast<DWORD>(m_szFileName.GetLength()) > MaxNameLength)
        return false;
    m_uFileNameSize = static_cast<WORD>(m_szFileName.GetLength());
    m_uExtraFieldSize = static_cast<WORD>(std::min(m_pExtraField.GetSize(), 65535));
    if (m_szComment.GetLength() > 65535)
        m_szComment = m_szComment.Left(65535);
    m_uCommentSize = static_cast<WORD>(m_szComment.GetLength());
    return true;
}

void CZipEntryHeader::SetTime(const CTime& time)
{
    int year = time.GetYear();
    year = year <= 1980 ? 0 : year - 1980;
    m_uModDate = static_cast<WORD>(year * 512 + time.GetMonth() * 32 + time.GetDay());
    m_uModTime = static_cast<WORD>(time.GetHour() * 2048 + time.GetMinute() * 32 + time.GetSecond() / 2);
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
    m_uThisDisk = m_uDiskWithCD = m_uDiskEntriesNo = m_uEntriesNumber = 0;
    m_uSize = m_uOffset = 0;
    m_uCommentSize = 0;
    m_szComment.Empty();
}

DWORD CZipCentralDirectory::LocateEndRecord()
{
    CFile& file = m_pStorage->m_file;
    DWORD length = file.GetLength();
    DWORD span = std::min<DWORD>(length, EndSearchLimit);
    if (span < static_cast<DWORD>(EndRecordSize))
        ThrowBad();
    CZipByteBuffer tail(static_cast<int>(span));
    file.Seek(static_cast<LONG>(length - span), CFile::begin);
    if (file.Read(tail.Data(), span) != span)
        ThrowBad();
    // The last signature whose whole record fits in the file.
    for (DWORD at = span - EndRecordSize + 1; at-- > 0;) {
        if (std::memcmp(tail.Data() + at, EndSignature, 4) == 0)
            return length - span + at;
    }
    ThrowBad();
}

void CZipCentralDirectory::Read()
{
    m_uEndOffset = LocateEndRecord();
    CFile& file = m_pStorage->m_file;
    DWORD length = file.GetLength();
    file.Seek(static_cast<LONG>(m_uEndOffset), CFile::begin);
    char record[EndRecordSize];
    m_pStorage->Read(record, EndRecordSize, true);
    m_uThisDisk = GetWord(record + 4);
    m_uDiskWithCD = GetWord(record + 6);
    m_uDiskEntriesNo = GetWord(record + 8);
    m_uEntriesNumber = GetWord(record + 10);
    m_uSize = GetDword(record + 12);
    m_uOffset = GetDword(record + 16);
    m_uCommentSize = GetWord(record + 20);
    m_pStorage->UpdateSpanMode(m_uThisDisk);
    bool spanned = m_pStorage->GetSpanMode() != 0;
    if (!spanned && static_cast<ULONGLONG>(m_uEndOffset) < static_cast<ULONGLONG>(m_uOffset) + m_uSize)
        ThrowBad();
    if (static_cast<ULONGLONG>(m_uEndOffset) + EndRecordSize + m_uCommentSize > length)
        ThrowBad();
    if (m_uCommentSize > 0) {
        CZipByteBuffer comment(m_uCommentSize);
        m_pStorage->Read(comment.Data(), m_uCommentSize, true);
        m_szComment = CString(comment.Data(), m_uCommentSize);
    }
    m_uBytesBeforeZip = spanned ? 0 : m_uEndOffset - m_uOffset - m_uSize;
    if ((m_uSize == 0) != (m_uEntriesNumber == 0))
        ThrowBad();
    // Every header takes at least its fixed part: a count the size cannot hold is damage.
    if (static_cast<ULONGLONG>(m_uEntriesNumber) * CZipEntryHeader::centralSize > m_uSize)
        ThrowBad();
    if (!spanned && m_uDiskEntriesNo != m_uEntriesNumber)
        ThrowBad();
    m_bOnDisk = true;
    m_pStorage->ChangeVolume(m_uDiskWithCD);
    m_pStorage->m_file.Seek(static_cast<LONG>(m_uBytesBeforeZip + m_uOffset), CFile::begin);
    DWORD consumed = 0;
    m_headers.reserve(m_uEntriesNumber);
    for (int i = 0; i < m_uEntriesNumber; ++i) {
        CZipEntryHeader* header = new CZipEntryHeader;
        m_headers.push_back(header);
        if (!header->ReadCentral(m_pStorage))
            ThrowBad();
        consumed += header->GetSize();
        if (consumed > m_uSize)
            ThrowBad();
    }
}

void CZipCentralDirectory::OpenEntry(int index)
{
    CZipEntryHeader* header = m_headers[static_cast<size_t>(index)];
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
        if (std::memcmp(signature, DescriptorSignature, 4) != 0)
            m_pStorage->m_file.Seek(-4, CFile::current);
        char values[12];
        m_pStorage->Read(values, 12, false);
        if (GetDword(values) != m_pOpenedFile->m_uCrc32 || GetDword(values + 4) != m_pOpenedFile->m_uComprSize ||
            GetDword(values + 8) != m_pOpenedFile->m_uUncomprSize)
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
        m_pStorage->m_file.SetLength(m_uBytesBeforeZip + m_uOffset);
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
        PutCrcAndSizes(values, *header);
        // A small entry is still whole in the write buffer: no file access then.
        if (m_pStorage->PatchBuffered(header->m_uOffset + 14, values, sizeof values)) {
            header->m_uOffset -= m_uBytesBeforeZip;
            m_pOpenedFile = nullptr;
            return;
        }
        m_pStorage->Flush();
        CFile& file = m_pStorage->m_file;
        file.Seek(static_cast<LONG>(header->m_uOffset + 14), CFile::begin);
        file.Write(values, sizeof values);
        file.SeekToEnd();
    } else {
        char descriptor[CZipEntryHeader::descriptorSize];
        std::memcpy(descriptor, DescriptorSignature, 4);
        PutCrcAndSizes(descriptor + 4, *header);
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
    m_uCommentSize = static_cast<WORD>(m_szComment.GetLength());
    if (m_pStorage->GetSpanMode() == 1 && m_pStorage->GetCurrentVolume() == 0)
        ConvertSmallSpan();
    m_uDiskEntriesNo = 0;
    int lastVolume = m_pStorage->GetCurrentVolume();
    m_uSize = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        DWORD size = m_headers[i]->WriteCentral(m_pStorage);
        int volume = m_pStorage->GetCurrentVolume();
        if (i == 0) {
            m_uDiskWithCD = static_cast<WORD>(volume);
            m_uOffset = m_pStorage->GetPosition() - size - m_uBytesBeforeZip;
            m_uDiskEntriesNo = 0;
        } else if (volume != lastVolume) {
            m_uDiskEntriesNo = 0;
        }
        lastVolume = volume;
        m_uDiskEntriesNo++;
        m_uSize += size;
    }
    if (m_headers.empty()) {
        m_uDiskWithCD = static_cast<WORD>(m_pStorage->GetCurrentVolume());
        m_uOffset = m_pStorage->GetPosition() - m_uBytesBeforeZip;
    }
    int recordSize = EndRecordSize + m_uCommentSize;
    // A record that will not fit goes whole onto a fresh volume, where it
    // describes a directory that lies on earlier ones.
    if (m_pStorage->GetSpanMode() == 1 && m_pStorage->VolumeLeft() < recordSize) {
        m_pStorage->NextVolume(recordSize);
        m_uDiskEntriesNo = 0;
        if (m_headers.empty()) {
            m_uDiskWithCD = 0;
            m_uOffset = 0;
        }
    }
    m_uThisDisk = static_cast<WORD>(m_pStorage->GetCurrentVolume());
    m_uEntriesNumber = static_cast<WORD>(m_headers.size());
    CZipByteBuffer record(recordSize);
    char* p = record.Data();
    std::memcpy(p, EndSignature, 4);
    PutWord(p + 4, m_uThisDisk);
    PutWord(p + 6, m_uDiskWithCD);
    PutWord(p + 8, m_uDiskEntriesNo);
    PutWord(p + 10, m_uEntriesNumber);
    PutDword(p + 12, m_uSize);
    PutDword(p + 16, m_uOffset);
    PutWord(p + 20, m_uCommentSize);
    std::memcpy(p + EndRecordSize, static_cast<LPCSTR>(m_szComment), m_uCommentSize);
    m_pStorage->Write(p, static_cast<UINT>(recordSize), true);
    m_bOnDisk = true;
}

DWORD CZipCentralDirectory::RemoveSpanData(char* volume, DWORD length)
{
    DWORD target = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        CZipEntryHeader* header = m_headers[i];
        DWORD offset = header->m_uOffset;
        if (offset + CZipEntryHeader::localSize > length)
            ThrowBad();
        char* local = volume + offset;
        DWORD size = CZipEntryHeader::localSize + GetWord(local + 26) + GetWord(local + 28) + header->m_uComprSize;
        if (offset + size + CZipEntryHeader::descriptorSize > length || offset < target)
            ThrowBad();
        header->m_uFlag = static_cast<WORD>(header->m_uFlag & ~DataDescriptorFlag);
        PutWord(local + 6, header->m_uFlag);
        PutCrcAndSizes(local + 14, *header);
        std::memmove(volume + target, local, size);
        header->m_uOffset = target;
        target += size;
    }
    return target;
}

void CZipCentralDirectory::ConvertSmallSpan()
{
    DWORD directorySize = EndRecordSize + m_uCommentSize;
    for (CZipEntryHeader* header : m_headers)
        directorySize += header->GetSize();
    long long saved = 4 + static_cast<long long>(CZipEntryHeader::descriptorSize) * m_headers.size();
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
