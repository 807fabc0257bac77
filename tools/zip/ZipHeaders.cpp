/*
 * Reads and writes the headers of a ZIP archive's entries and the central directory that lists
 * them, on top of CZipVolumeStorage. Read locates the end record and loads the headers; after that
 * OpenEntry and CloseEntry bracket the reading of one entry, AddNewEntry and CloseNewEntry the
 * writing of one, and Write appends the directory behind the last entry. The directory object owns
 * its headers, and m_pOpenedFile points at one of them while an entry is open. m_bOnDisk tells
 * whether the file holds the directory: adding an entry clears it, Write sets it again, and
 * Recover uses it with m_uEntriesEnd and m_uSavedEnd to rebuild a directory after a failure.
 */
#include "ZipHeaders.h"

#include "ZipException.h"

#include <algorithm>
#include <cstring>

namespace {

const unsigned char* Bytes(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

unsigned char* Bytes(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

}  // namespace

// Either sign is enough: a name such as "docs/" counts as a folder even when the attribute is not
// set. The length is tested first because an empty name has no last character.
bool CZipEntryHeader::IsDirectory() const
{
    if (m_uExternalAttr & FILE_ATTRIBUTE_DIRECTORY)
        return true;
    int length = m_szFileName.GetLength();
    return length > 0 && (m_szFileName[length - 1] == '/' || m_szFileName[length - 1] == '\\');
}

// Used for spanned archives, where ReadHeaders takes one record at a time. A record that does not
// parse gives false.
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

// The three size fields must already hold the values of the fixed record, and texts must hold that
// many bytes. With sizes 5, 4 and 3 the name starts at 0, the extra field at 5 and the comment at
// 9; no terminator is expected between them.
void CZipEntryHeader::TakeTexts(const char* texts)
{
    m_szFileName = CString(texts, m_uFileNameSize);
    m_pExtraField.Allocate(m_uExtraFieldSize);
    if (m_uExtraFieldSize > 0)
        std::memcpy(m_pExtraField.Data(), texts + m_uFileNameSize, m_uExtraFieldSize);
    m_szComment = CString(texts + m_uFileNameSize + m_uExtraFieldSize, m_uCommentSize);
}

// The central record is written without an extra field, so its size is set to 0 before GetSize
// measures the record. The returned byte count is what Write adds up to the directory's size.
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
    // The extra field goes into the local header alone: it is released below once written. The
    // entry's later central record has none.
    int extra = std::min(m_pExtraField.GetSize(), 65535);
    int size = localSize + m_uFileNameSize + extra;
    CZipByteBuffer record(size);
    char* p = record.Data();
    // CRC and sizes are not known yet: rewritten after the data or carried by a descriptor.
    FormatLocalHeader(*this, static_cast<WORD>(extra), Bytes(p));
    std::memcpy(p + localSize, static_cast<LPCSTR>(m_szFileName), m_uFileNameSize);
    if (extra > 0)
        std::memcpy(p + localSize + m_uFileNameSize, m_pExtraField.Data(), static_cast<size_t>(extra));
    // The offset is 32-bit in both headers: an entry past 4 GB is refused
    // before any of it is written.
    ULONGLONG at = storage->GetPosition();
    if (storage->GetSpanMode() == 0 && at > 0xFFFFFFFFull)
        ThrowZipException(CZipException::internalTooLarge, storage->m_file.GetFilePath());
    storage->Write(p, static_cast<UINT>(size), true);
    m_pExtraField.Release();
    m_uExtraFieldSize = 0;
    // Volume and offset are taken after the write because keeping the block whole can move it to a
    // new volume. The position less the block's size is where the header starts: 1040 after a
    // 40-byte block gives 1000. This is still a position in the file; CloseNewEntry makes it
    // relative to the archive.
    m_uDiskStart = static_cast<WORD>(storage->GetCurrentVolume());
    m_uOffset = static_cast<DWORD>(storage->GetPosition() - static_cast<ULONGLONG>(size));
}

// The storage must stand at the local header. The length of the name comes from the central
// record, and afterwards the storage stands at the local extra field, which OpenEntry reads next.
bool CZipEntryHeader::CheckLocal(CZipVolumeStorage* storage, WORD& extraLength, bool& dataDescriptor)
{
    // The header and the name were written as one block: one read takes both.
    CZipByteBuffer record(localSize + m_uFileNameSize);
    storage->Read(record.Data(), static_cast<UINT>(record.GetSize()), true);
    return CheckLocalHeader(Bytes(record.Data()), *this, extraLength, dataDescriptor);
}

// The comment is cut to what its 16-bit size field can count. Name and extra field are not cut:
// their real lengths go to PrepareHeaderFields, whose verdict is returned.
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
    // struct tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    PackDosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                    m_uModDate, m_uModTime);
}

// A date that does not convert, or one before 1980, where DOS dates begin, gives a default CTime.
// FileTimeToSystemTime applies no time zone, so the local time kept in the header stays local.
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

void CZipCentralDirectory::ThrowBad(int code) const
{
    ThrowZipException(code, m_pStorage->m_file.GetFilePath());
}

// Offsets in the directory count from the archive's first byte, which lies behind any data put in
// front of it: position 5000 with 1000 bytes before the archive gives 4000. An offset past 32 bits
// throws, as the cast would otherwise wrap it silently.
DWORD CZipCentralDirectory::DirectoryOffset(ULONGLONG position) const
{
    ULONGLONG offset = position - m_uBytesBeforeZip;
    if (offset > 0xFFFFFFFFull)
        ThrowBad(CZipException::internalTooLarge);
    return static_cast<DWORD>(offset);
}

// Cuts the file at end and writes the directory there. The buffer is dropped first because Write
// flushes it, which would put stale bytes between the entries and the directory. A failure is
// returned, not thrown, so that Recover can make its second attempt.
bool CZipCentralDirectory::WriteAt(ULONGLONG end)
{
    try {
        m_pStorage->DiscardBuffer();
        m_pStorage->m_file.SetLength64(end);
        m_pStorage->m_file.Seek64(0, FILE_END);
        Write();
        return true;
    } catch (CException* e) {
        e->Delete();
        m_pStorage->DiscardBuffer();
        m_bOnDisk = false;
        return false;
    }
}

bool CZipCentralDirectory::KeepFinishedEntries()
{
    // The last bytes of the entries finished before the failure may still be
    // in the write buffer, ahead of the failed entry's.
    try {
        ULONGLONG start = m_pStorage->BufferStart();
        ULONGLONG buffered = static_cast<ULONGLONG>(m_pStorage->BytesInWriteBuffer());
        // Keeps just the buffered bytes that lie before the end of the last finished entry. With
        // the buffer starting at 1000, 500 bytes in it and the entries ending at 1200, 200 are
        // kept; with the entries ending at 900, none.
        ULONGLONG keep = m_uEntriesEnd > start ? std::min(m_uEntriesEnd - start, buffered) : 0;
        // A flush that failed part-way may have moved the file position, so the kept bytes are
        // written again from where the buffer began.
        m_pStorage->m_file.Seek64(static_cast<LONGLONG>(start), FILE_BEGIN);
        m_pStorage->SetBytesInWriteBuffer(static_cast<int>(keep));
        m_pStorage->Flush();
        return true;
    } catch (CException* e) {
        e->Delete();
        m_pStorage->DiscardBuffer();
        return false;
    }
}

// Gives a single-file archive a directory again after a failure, in two attempts: first with every
// entry finished so far, then with just those it had when opened. Nothing is done while the
// directory is still in the file, for a spanned archive or for a closed one.
void CZipCentralDirectory::Recover()
{
    if (m_bOnDisk || m_pStorage->GetSpanMode() != 0 || m_pStorage->IsClosed(false))
        return;
    // Whatever failed after the header went into the list (its local header,
    // a flush of earlier entries' bytes, its data) leaves it unfinished.
    if (m_bAdding && !m_headers.empty()) {
        delete m_headers.back();
        m_headers.pop_back();
    }
    m_bAdding = false;
    // It may point at the header just deleted.
    m_pOpenedFile = nullptr;
    m_bDataDescriptor = false;
    if (KeepFinishedEntries() && WriteAt(m_uEntriesEnd))
        return;
    // Still no room (the disk stays full): the archive goes back to what it was
    // when opened, whose directory fits where it lay.
    while (m_headers.size() > m_savedCount) {
        delete m_headers.back();
        m_headers.pop_back();
    }
    WriteAt(m_uSavedEnd);
}

// The list owns its headers, so they are deleted here, and m_pOpenedFile, which points into the
// list, is reset with them. The offsets and the saved count go back to zero as for an archive
// without entries.
void CZipCentralDirectory::Clear()
{
    for (CZipEntryHeader* header : m_headers)
        delete header;
    m_headers.clear();
    m_pOpenedFile = nullptr;
    m_pLocalExtraField.Release();
    m_bOnDisk = false;
    m_bAdding = false;
    m_bDataDescriptor = false;
    m_uBytesBeforeZip = 0;
    m_end = ZipEndRecord();
    m_szComment.Empty();
    m_uSavedEnd = 0;
    m_uEntriesEnd = 0;
    m_savedCount = 0;
    m_sortedOffsets.clear();
}

// Loads the directory of an existing archive and notes the state Recover falls back to. The order
// matters: the end record gives the disk number that settles the span mode, and the mode decides
// how the record is checked, which volume is opened and how the headers are read.
void CZipCentralDirectory::Read()
{
    // The record and its comment lie in the last 65557 bytes: one read takes them.
    CBigFile& file = m_pStorage->m_file;
    ULONGLONG length = file.GetLength64();
    DWORD span = static_cast<DWORD>(std::min<ULONGLONG>(length, kZipEndSearch));
    CZipByteBuffer tail(static_cast<int>(span));
    file.Seek64(static_cast<LONGLONG>(length - span), FILE_BEGIN);
    if (span == 0 || file.Read(tail.Data(), span) != span)
        ThrowBad();
    long long found = FindEndRecord(Bytes(tail.Data()), span);
    if (found < 0)
        ThrowBad();
    // Turns the place in the tail into a file position. In a file of 100000 bytes the tail starts
    // at 34443; a record found at 65535 in it lies at 99978, the last 22 bytes of the file.
    m_uEndOffset = length - span + static_cast<ULONGLONG>(found);
    const char* record = tail.Data() + found;
    ParseEndRecord(Bytes(record), m_end);
    m_pStorage->UpdateSpanMode(m_end.thisDisk);
    uint32_t before = 0;
    if (!CheckEndRecord(m_end, m_uEndOffset, length, m_pStorage->GetSpanMode() != 0, before))
        ThrowBad();
    m_szComment = CString(record + kZipEndSize, m_end.commentSize);
    m_uBytesBeforeZip = before;
    // Set before the headers are read: if one of them is bad, Recover and Write then leave the
    // file's own directory alone.
    m_bOnDisk = true;
    m_pStorage->ChangeVolume(m_end.diskWithDirectory);
    m_uSavedEnd = static_cast<ULONGLONG>(m_uBytesBeforeZip) + m_end.directoryOffset;
    m_pStorage->m_file.Seek64(static_cast<LONGLONG>(m_uSavedEnd), FILE_BEGIN);
    ReadHeaders();
    if (m_pStorage->GetSpanMode() == 0) {
        // The ranges of all entries are checked together before one is opened. The sorted offsets
        // stay for OpenEntry, which checks each entry's real end against them.
        std::vector<const ZipHeaderFields*> fields(m_headers.begin(), m_headers.end());
        if (!CheckEntryRanges(fields, m_end.directoryOffset))
            ThrowBad();
        m_sortedOffsets = SortedEntryOffsets(fields);
    }
    // The entries end where the directory starts until one is added. The count marks which headers
    // Recover may keep in its second attempt.
    m_uEntriesEnd = m_uSavedEnd;
    m_savedCount = m_headers.size();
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
            // The header joins the list before it is filled, so it already has its owner if
            // copying the texts throws.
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
        // Checked after each header, so a count of entries that runs past the declared directory
        // size is refused at the first header beyond it.
        consumed += header->GetSize();
        if (consumed > m_end.directorySize)
            ThrowBad();
    }
}

// The index must be valid; it is not checked here. On success the storage stands at the first byte
// of the entry's data, and m_pOpenedFile is set last, when every check has passed.
void CZipCentralDirectory::OpenEntry(int index)
{
    CZipEntryHeader* header = m_headers[static_cast<size_t>(index)];
    // In an ordinary archive every entry is on volume 0; any other number would
    // reopen the archive file itself as if it were another volume.
    if (m_pStorage->GetSpanMode() == 0 && header->m_uDiskStart != 0)
        ThrowBad();
    m_pStorage->ChangeVolume(header->m_uDiskStart);
    m_pStorage->m_file.Seek64(static_cast<LONGLONG>(m_uBytesBeforeZip) + header->m_uOffset, FILE_BEGIN);
    WORD extraLength = 0;
    bool descriptor = false;
    if (!header->CheckLocal(m_pStorage, extraLength, descriptor))
        ThrowBad();
    m_pLocalExtraField.Allocate(extraLength);
    if (extraLength > 0)
        m_pStorage->Read(m_pLocalExtraField.Data(), extraLength, true);
    // The data must lie inside the file, and before the next entry as read
    // (entries added since are ours), before any of it is read.
    if (m_pStorage->GetSpanMode() == 0) {
        // Header, name and extra field have been read, so the position is where the data starts:
        // at 100 with 50 compressed bytes the entry ends at 150. EntryEndsInPlace works with
        // offsets inside the archive, hence the subtraction of the bytes before it. Once the old
        // directory is cut off, just the file's length limits the entry.
        ULONGLONG end = m_pStorage->m_file.GetPosition64() + header->m_uComprSize;
        if (end > m_pStorage->m_file.GetLength64() ||
            (m_bOnDisk &&
             !EntryEndsInPlace(m_sortedOffsets, header->m_uOffset, end - m_uBytesBeforeZip, m_end.directoryOffset)))
            ThrowBad();
    }
    m_bDataDescriptor = descriptor;
    m_pOpenedFile = header;
}

// Copies the fixed part of a local header into record, which must hold kZipLocalSize bytes. It
// moves the file position, so it must not be called between the reads of an open entry. False
// means that there is no record to be had here, not that the entry is bad.
bool CZipCentralDirectory::ReadLocalRecord(int index, unsigned char* record)
{
    // A spanned archive would change volumes for it: its entries are ours.
    if (m_pStorage->GetSpanMode() != 0 || !m_bOnDisk || !IsValidIndex(index))
        return false;
    const CZipEntryHeader* header = m_headers[static_cast<size_t>(index)];
    ULONGLONG at = static_cast<ULONGLONG>(m_uBytesBeforeZip) + header->m_uOffset;
    if (header->m_uDiskStart != 0 || at + kZipLocalSize > m_pStorage->m_file.GetLength64())
        return false;
    m_pStorage->m_file.Seek64(static_cast<LONGLONG>(at), FILE_BEGIN);
    m_pStorage->Read(record, kZipLocalSize, true);
    return true;
}

void CZipCentralDirectory::CloseEntry(bool readToEnd)
{
    // The descriptor follows the data directly, so it can be read only when the data was read to
    // its end.
    if (m_pOpenedFile && m_bDataDescriptor && readToEnd) {
        char signature[4];
        m_pStorage->Read(signature, 4, false);
        // The signature is optional in the format. Without it the four bytes just read are already
        // the CRC, and the position goes back to them so that the next 12 bytes are CRC,
        // compressed size and full size either way.
        if (std::memcmp(signature, kZipDescriptorSignature, 4) != 0)
            m_pStorage->m_file.Seek64(-4, FILE_CURRENT);
        char values[12];
        m_pStorage->Read(values, 12, false);
        if (!CrcAndSizesMatch(Bytes(values), *m_pOpenedFile))
            ThrowBad();
    }
    m_pOpenedFile = nullptr;
    m_bDataDescriptor = false;
    m_pLocalExtraField.Release();
}

// The list keeps a copy of the header, so what is learned while the data is written must go into
// m_pOpenedFile, not into the caller's header. m_bAdding stays set until CloseNewEntry finishes
// and tells Recover that the last header is incomplete.
void CZipCentralDirectory::AddNewEntry(const CZipEntryHeader& header)
{
    CZipEntryHeader* copy = new CZipEntryHeader(header);
    m_headers.push_back(copy);
    m_pOpenedFile = copy;
    m_bAdding = true;
    if (m_bOnDisk) {
        // New entries take the old directory's place; it is written again at close.
        m_pStorage->Flush();
        // Done for the first entry added; later ones find m_bOnDisk cleared and append. From here
        // until Write succeeds the file has no directory.
        m_pStorage->m_file.SetLength64(m_uSavedEnd);
        m_pStorage->m_file.Seek64(0, FILE_END);
        m_bOnDisk = false;
    }
    // While volumes are being written, an entry's header may lie on an earlier one that cannot be
    // patched, so CRC and sizes follow the data in a descriptor.
    m_bDataDescriptor = m_pStorage->GetSpanMode() == 1;
}

void CZipCentralDirectory::CloseNewEntry()
{
    CZipEntryHeader* header = m_pOpenedFile;
    if (!header)
        return;
    if (!m_bDataDescriptor) {
        char values[12];
        // CRC and both sizes are adjacent in the local header from byte 14 on: for a header at
        // 1000, bytes 1014 to 1025 are replaced.
        PutCrcAndSizes(Bytes(values), *header);
        // A small entry is still whole in the write buffer: no file access then.
        if (!m_pStorage->PatchBuffered(header->m_uOffset + 14, values, sizeof values)) {
            m_pStorage->Flush();
            CBigFile& file = m_pStorage->m_file;
            file.Seek64(static_cast<LONGLONG>(header->m_uOffset) + 14, FILE_BEGIN);
            file.Write(values, sizeof values);
            // Back to the end, where the next entry or the directory is appended.
            file.Seek64(0, FILE_END);
        }
    } else {
        char descriptor[kZipDescriptorSize];
        std::memcpy(descriptor, kZipDescriptorSignature, 4);
        PutCrcAndSizes(Bytes(descriptor + 4), *header);
        m_pStorage->Write(descriptor, sizeof descriptor, true);
    }
    if (m_pStorage->GetSpanMode() == 0) {
        // What follows the entry (the next one, or the directory) must start
        // at a 32-bit offset too; the entry is refused and cut off otherwise.
        ULONGLONG end = m_pStorage->GetPosition();
        if (end - m_uBytesBeforeZip > 0xFFFFFFFFull)
            ThrowBad(CZipException::internalTooLarge);
        // Moves on only when the entry is complete, because Recover cuts the file here.
        m_uEntriesEnd = end;
    }
    // Up to this point the offset was a position in the file, which the patch above needs. The
    // directory wants it relative to the archive: 1500 with 500 bytes in front becomes 1000.
    header->m_uOffset -= m_uBytesBeforeZip;
    m_pOpenedFile = nullptr;
    m_bDataDescriptor = false;
    m_bAdding = false;
}

// Writes the central records, then the end record that describes them. It does nothing if the
// directory is already in the file, so an archive that was merely read stays unchanged.
void CZipCentralDirectory::Write()
{
    if (m_bOnDisk)
        return;
    if (m_pStorage->GetSpanMode() == 0) {
        m_pStorage->Flush();
        m_pStorage->m_file.Seek64(0, FILE_END);
    }
    if (m_szComment.GetLength() > 65535)
        m_szComment = m_szComment.Left(65535);
    m_end.commentSize = static_cast<WORD>(m_szComment.GetLength());
    // Volumes that turned out to be just one may become an ordinary archive. This comes after the
    // comment's size is set, which ConvertSmallSpan counts, and before the first record, since it
    // changes the offsets and flags the records carry.
    if (m_pStorage->GetSpanMode() == 1 && m_pStorage->GetCurrentVolume() == 0)
        ConvertSmallSpan();
    m_end.diskEntries = 0;
    int lastVolume = m_pStorage->GetCurrentVolume();
    m_end.directorySize = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        DWORD size = m_headers[i]->WriteCentral(m_pStorage);
        int volume = m_pStorage->GetCurrentVolume();
        // Volume and position are read after the write, as the record may have gone to a new
        // volume. diskEntries ends as the number of records on the last volume used: with three on
        // volume 2 and two on volume 3 it restarts at the fourth and ends at 2.
        if (i == 0) {
            m_end.diskWithDirectory = static_cast<WORD>(volume);
            m_end.directoryOffset = DirectoryOffset(m_pStorage->GetPosition() - size);
            m_end.diskEntries = 0;
        } else if (volume != lastVolume) {
            m_end.diskEntries = 0;
        }
        lastVolume = volume;
        m_end.diskEntries++;
        m_end.directorySize += size;
    }
    // Without entries the directory is empty and starts where the end record is about to go.
    if (m_headers.empty()) {
        m_end.diskWithDirectory = static_cast<WORD>(m_pStorage->GetCurrentVolume());
        m_end.directoryOffset = DirectoryOffset(m_pStorage->GetPosition());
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
    // Only a directory that reached the file counts as written.
    m_pStorage->Flush();
    m_bOnDisk = true;
}

DWORD CZipCentralDirectory::RemoveSpanData(char* volume, DWORD length)
{
    std::vector<ZipHeaderFields*> headers(m_headers.begin(), m_headers.end());
    size_t newLength = 0;
    // The scope operator reaches the free function, which the member of the same name hides. It
    // works on the volume in memory; the caller sets the buffer to the shorter length returned.
    if (!::RemoveSpanData(Bytes(volume), length, headers, newLength))
        ThrowBad();
    return static_cast<DWORD>(newLength);
}

// Closes the gaps left by the span signature and the descriptors, and returns the new length;
// cutting the file is left to the caller. An entry of 135 bytes at offset 4 moves to 0; the next,
// behind a 16-byte descriptor at 155, moves to 135. The write buffer must be flushed first, and
// the headers must be in file order.
ULONGLONG CZipCentralDirectory::RemoveSpanDataInFile()
{
    CBigFile& file = m_pStorage->m_file;
    const ULONGLONG length = file.GetLength64();
    CZipByteBuffer chunk(m_pStorage->m_iWriteBufferSize);
    ULONGLONG target = 0;
    for (CZipEntryHeader* header : m_headers) {
        const ULONGLONG offset = header->m_uOffset;
        // An entry below target would already have been overwritten. The offset is compared with
        // the length before the subtraction, which would wrap around otherwise.
        if (offset < target || offset > length || length - offset < kZipLocalSize)
            ThrowBad();
        unsigned char local[kZipLocalSize];
        file.Seek64(static_cast<LONGLONG>(offset), FILE_BEGIN);
        if (file.Read(local, kZipLocalSize) != kZipLocalSize)
            ThrowBad();
        // Name and extra lengths come from the local header in the file: WriteLocal has set the
        // extra size of the header in memory to 0.
        const ULONGLONG size = kZipLocalSize + GetLe16(local + 26) + GetLe16(local + 28) + header->m_uComprSize;
        if (length - offset < size + kZipDescriptorSize)
            ThrowBad();
        // The flag is cleared in memory and in the local header alike, so that the central record
        // written later agrees. CRC and sizes then take their places in the local header, as the
        // descriptor is dropped.
        header->m_uFlag = static_cast<WORD>(header->m_uFlag & ~kZipDescriptorFlag);
        PutLe16(local + 6, header->m_uFlag);
        PutCrcAndSizes(local + 14, *header);
        file.Seek64(static_cast<LONGLONG>(target), FILE_BEGIN);
        file.Write(local, kZipLocalSize);
        // Forward, chunk by chunk: the entry only ever moves down, so no chunk
        // is overwritten before it was read.
        for (ULONGLONG done = kZipLocalSize; done < size;) {
            UINT part = static_cast<UINT>(std::min<ULONGLONG>(size - done, static_cast<ULONGLONG>(chunk.GetSize())));
            file.Seek64(static_cast<LONGLONG>(offset + done), FILE_BEGIN);
            if (file.Read(chunk.Data(), part) != part)
                ThrowBad();
            file.Seek64(static_cast<LONGLONG>(target + done), FILE_BEGIN);
            file.Write(chunk.Data(), part);
            done += part;
        }
        header->m_uOffset = static_cast<DWORD>(target);
        target += size;
    }
    return target;
}

void CZipCentralDirectory::ConvertSmallSpan()
{
    DWORD directorySize = static_cast<DWORD>(kZipEndSize) + m_end.commentSize;
    for (CZipEntryHeader* header : m_headers)
        directorySize += header->GetSize();
    // Converting frees the 4-byte span signature and one descriptor per entry: 52 bytes for three
    // entries. A directory of 400 bytes, end record included, thus needs 348 left on the volume;
    // with less the archive stays spanned.
    long long saved = 4 + static_cast<long long>(kZipDescriptorSize) * m_headers.size();
    if (m_pStorage->VolumeLeft() < static_cast<long long>(directorySize) - saved)
        return;
    // If nothing has reached the volume yet, the whole archive is in the buffer and can be
    // compacted in memory, provided the directory fits behind it.
    if (m_pStorage->BytesWrittenToVolume() == 0 &&
        m_pStorage->GetFreeInBuffer() >= static_cast<int>(directorySize)) {
        DWORD length = RemoveSpanData(m_pStorage->WriteBufferData(), m_pStorage->BytesInWriteBuffer());
        m_pStorage->SetBytesInWriteBuffer(static_cast<int>(length));
    } else {
        // The volume is moved down entry by entry through a small buffer: it
        // may be as large as the volume size the caller chose.
        m_pStorage->Flush();
        ULONGLONG length = RemoveSpanDataInFile();
        m_pStorage->m_file.SetLength64(length);
    }
    // Ends the spanning after the data is compacted, so that Write goes on as for an ordinary
    // archive.
    m_pStorage->EndSpan();
    m_bDataDescriptor = false;
}
