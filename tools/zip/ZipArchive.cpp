#include "ZipArchive.h"

#include "CodePages.h"
#include "TempNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Attributes an extracted item may get; the upper bits hold other systems' modes.
const DWORD FileAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE;

// Bytes the caller may still write in the folder, asked of the nearest folder
// that exists (the target is often made by the extraction itself); no limit
// when nobody can tell.
ULONGLONG FreeSpaceFor(const CString& folder)
{
    CString path = folder;
    for (;;) {
        ULARGE_INTEGER available;
        if (GetDiskFreeSpaceExA(path.IsEmpty() ? nullptr : static_cast<LPCSTR>(path), &available, nullptr, nullptr))
            return available.QuadPart;
        if (path.IsEmpty())
            return ~0ull;
        path.TrimRight("\\/");
        int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
        path = slash < 0 ? CString() : path.Left(slash + 1);
        if (slash == 0)
            return ~0ull;
    }
}

// The folder an archive is unpacked into, as the user gave it, in UTF-16
// and without trailing separators: the levels below it are made and written
// with the wide calls, so that names beyond the ANSI code page survive.
std::wstring WideFolder(LPCSTR folder)
{
    CString base = folder;
    base.TrimRight("\\/");
    std::wstring wide;
    WideFromCodePage(static_cast<LPCSTR>(base), CP_ACP, &wide);
    return wide;
}

// The folder part of a path, without its last backslash.
std::wstring ParentOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The levels of a path below the folder an archive is unpacked into. A level
// that is a link or junction leads out of the folder, whether it was there
// when the entries were weighed or came since (another program, or the user
// while a question was open): nothing is made or written through it.
enum LevelsState { levelsPlain, levelsThroughLink, levelsFailed };

// Calls look(level, attributes) for each level of `path` below `base` (as
// SafeTarget makes them), from the top, until one answers otherwise than
// levelsPlain.
template <class Look>
LevelsState ForEachLevel(const std::wstring& base, const std::wstring& path, Look look)
{
    std::wstring rest = path.substr(std::min(base.size(), path.size()));
    size_t start = 1;
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos)
            end = rest.size();
        std::wstring level = base + rest.substr(0, end);
        start = end + 1;
        LevelsState state = look(level, GetFileAttributesW(level.c_str()));
        if (state != levelsPlain)
            return state;
    }
    return levelsPlain;
}

LevelsState LevelState(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return levelsThroughLink;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? levelsPlain : levelsFailed;
}

// Makes the levels that are missing, the folder's own included. The levels
// this call made go to *made, in the order they were made.
LevelsState MakeLevels(LPCSTR folder, const std::wstring& path, std::vector<std::wstring>* made = nullptr)
{
    CString base = folder;
    base.TrimRight("\\/");
    if (!base.IsEmpty() && !ZipPath::ForceDirectory(base))
        return levelsFailed;
    return ForEachLevel(WideFolder(folder), path, [made](const std::wstring& level, DWORD attributes) {
        // Made here or by somebody else a moment ago: either way looked at again.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (CreateDirectoryW(level.c_str(), nullptr)) {
                if (made)
                    made->push_back(level);
            } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
                return levelsFailed;
            }
            attributes = GetFileAttributesW(level.c_str());
        }
        return attributes == INVALID_FILE_ATTRIBUTES ? levelsFailed : LevelState(attributes);
    });
}

// The levels an entry that failed had made, deepest first, as long as they
// are empty: what was there before, or holds something now, stays.
void RemoveMadeLevels(std::vector<std::wstring>& made)
{
    for (auto level = made.rbegin(); level != made.rend(); ++level) {
        // A level swapped for a link since is not ours to remove.
        DWORD attributes = GetFileAttributesW(level->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !RemoveDirectoryW(level->c_str()))
            break;
    }
    made.clear();
}

// What a working name beside an entry adds to its folder: a backslash and
// "~~rrrp~" with up to five digits (TempNames.h).
const int kWorkingNameLength = 1 + 12;

// The levels are all there, as plain folders.
LevelsState LookAtLevels(LPCSTR folder, const std::wstring& path)
{
    return ForEachLevel(WideFolder(folder), path, [](const std::wstring&, DWORD attributes) {
        return attributes == INVALID_FILE_ATTRIBUTES ? levelsFailed : LevelState(attributes);
    });
}

// Deletes the file by that name only when it is the one this extraction
// wrote: a level of its path may have been swapped for a link since, and the
// name then reaches another file.
void DeleteWritten(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& written)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION found;
    bool same = GetFileInformationByHandle(file, &found) && found.dwVolumeSerialNumber == written.dwVolumeSerialNumber &&
                found.nFileIndexHigh == written.nFileIndexHigh && found.nFileIndexLow == written.nFileIndexLow;
    CloseHandle(file);
    if (same)
        DeleteFileW(path.c_str());
}

}  // namespace

void CZipArchive::LetWorkingGo(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& written)
{
    DeleteWritten(path, written);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        m_storage.TellWorkingName(path, false);
}

CZipArchive::CZipArchive()
{
    m_centralDir.Init(&m_storage);
}

CZipArchive::~CZipArchive()
{
    // Closed as after a failure: an archive being changed keeps a directory.
    try {
        Close(true);
    } catch (CException* e) {
        e->Delete();
    }
    EndStream();
    for (void* block : m_list)
        std::free(block);
    m_list.clear();
}

voidpf CZipArchive::Alloc(voidpf opaque, uInt items, uInt size)
{
    if (size != 0 && items > static_cast<uInt>(-1) / size)
        return Z_NULL;
    void* block = std::malloc(static_cast<size_t>(items) * size);
    if (block) {
        try {
            static_cast<CZipArchive*>(opaque)->m_list.push_back(block);
        } catch (...) {
            std::free(block);
            return Z_NULL;
        }
    }
    return block;
}

void CZipArchive::Free(voidpf opaque, voidpf address)
{
    std::list<void*>& list = static_cast<CZipArchive*>(opaque)->m_list;
    std::list<void*>::iterator it = std::find(list.begin(), list.end(), address);
    if (it != list.end())
        list.erase(it);
    std::free(address);
}

void CZipArchive::SetSpanCallback(CZipVolumeStorage::ChangeVolumeFunc callback, void* userData)
{
    m_storage.m_pChangeVolumeFunc = callback;
    m_storage.m_pCallbackData = userData;
}

void CZipArchive::SetProgressCallback(ProgressFunc callback, void* userData)
{
    m_pProgress = callback;
    m_pProgressData = userData;
}

void CZipArchive::ThrowError(int code)
{
    ThrowZipException(code, IsClosed() ? nullptr : static_cast<LPCSTR>(m_storage.m_file.GetFilePath()));
}

void CZipArchive::CheckForError(int zlibResult)
{
    if (zlibResult != Z_OK)
        ThrowError(zlibResult);
}

void CZipArchive::EndStream()
{
    if (m_bDeflating)
        deflateEnd(&m_info.m_stream);
    m_bDeflating = false;
    m_info.m_stream = z_stream();
    m_reader.End();
}

void CZipArchive::NewStream()
{
    if (m_bDeflating)
        deflateEnd(&m_info.m_stream);
    m_bDeflating = false;
    m_info.m_stream = z_stream();
    if (m_bDetectZlibMemoryLeaks) {
        m_info.m_stream.zalloc = Alloc;
        m_info.m_stream.zfree = Free;
        m_info.m_stream.opaque = this;
    }
}

void CZipArchive::StartDeflate(int level)
{
    if (m_bDeflating && m_iStreamLevel == level) {
        CheckForError(deflateReset(&m_info.m_stream));
        return;
    }
    NewStream();
    CheckForError(deflateInit2(&m_info.m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    m_bDeflating = true;
    m_iStreamLevel = level;
}

void CZipArchive::Open(LPCSTR path, int mode, int volumeSize)
{
    if (!IsClosed())
        return;
    m_iFileOpened = 0;
    m_szLastFolder.clear();
    m_szSpaceChecked.Empty();
    m_bNewArchive = mode == create;
    try {
        m_storage.Open(path, mode, volumeSize);
        m_centralDir.Clear();
        if (mode == openExisting || mode == openReadOnly)
            m_centralDir.Read();
    } catch (CException*) {
        m_centralDir.Clear();
        m_storage.Close(true);
        throw;
    }
}

bool CZipArchive::IsClosed(bool checkArchive) const
{
    return m_storage.IsClosed(checkArchive);
}

std::wstring CZipArchive::GetEntryName(int index) const
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index))
        return std::wstring();
    const CZipEntryHeader* header = const_cast<CZipCentralDirectory&>(m_centralDir).GetHeader(index);
    std::string stored(static_cast<LPCSTR>(header->m_szFileName), static_cast<size_t>(header->m_szFileName.GetLength()));
    std::string utf8;
    std::wstring name;
    bool text = ZipNameAsUtf8(*header, stored, reinterpret_cast<const unsigned char*>(header->m_pExtraField.Data()),
                              static_cast<size_t>(header->m_pExtraField.GetSize()), &utf8)
                    ? WideFromCodePage(utf8, CP_UTF8, &name)
                    : WideFromCodePage(stored, m_bOemConversion ? CP_OEMCP : CP_ACP, &name);
    if (!text)
        return std::wstring();
    if (m_bSlashChange)
        std::replace(name.begin(), name.end(), L'/', L'\\');
    return name;
}

std::wstring CZipArchive::GetStoredName(int index) const
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index))
        return std::wstring();
    std::wstring name = GetEntryName(index);
    // Bytes that are no text in their code page are shown as the system reads them.
    if (name.empty())
        return WideFromAnsi(const_cast<CZipCentralDirectory&>(m_centralDir).GetHeader(index)->m_szFileName);
    if (m_bSlashChange)
        std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

bool CZipArchive::GetEntryInfo(CZipEntryHeader& info, int index) const
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index))
        return false;
    info = *const_cast<CZipCentralDirectory&>(m_centralDir).GetHeader(index);
    info.m_szFileName = CodePageFromWide(GetEntryName(index), CP_ACP).c_str();
    return true;
}

ZipEntryProblem CZipArchive::EntryProblem(int index)
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index))
        return kZipEntryFine;
    const CZipEntryHeader* header = m_centralDir.GetHeader(index);
    ZipEntryProblem problem = ZipEntryProblemOf(*header, reinterpret_cast<const unsigned char*>(header->m_pExtraField.Data()),
                                                static_cast<size_t>(header->m_pExtraField.GetSize()));
    if (problem != kZipEntryFine || m_iFileOpened != 0)
        return problem;
    // A small entry may still carry Zip64's sizes in its local header only.
    unsigned char local[kZipLocalSize];
    if (m_centralDir.ReadLocalRecord(index, local) && ZipLocalSizesAreZip64(local, *header))
        return kZipEntryZip64;
    return kZipEntryFine;
}

bool CZipArchive::IsDirectory(int index)
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index))
        return false;
    return m_centralDir.GetHeader(index)->IsDirectory();
}

bool CZipArchive::OpenNewEntry(CZipEntryHeader& header, int level, LPCSTR path)
{
    std::wstring name;
    WideFromCodePage(static_cast<LPCSTR>(header.m_szFileName), CP_ACP, &name);
    if (!path)
        return StartNewEntry(header, level, nullptr, name);
    // Read before anything is written, so a failure leaves no entry behind.
    CFileStatus status;
    if (!CanOpenNewEntry() || !CFile::GetStatus(path, status))
        return false;
    return StartNewEntry(header, level, &status, name);
}

bool CZipArchive::CanOpenNewEntry() const
{
    return !IsClosed() && m_iFileOpened == 0 && m_storage.GetSpanMode() != -1 && GetEntryCount() < maxEntries;
}

bool CZipArchive::StartNewEntry(CZipEntryHeader& header, int level, const CFileStatus* status,
                                const std::wstring& wideName)
{
    if (!CanOpenNewEntry())
        return false;
    if (status) {
        header.SetTime(status->m_mtime);
        header.m_uExternalAttr = status->m_attribute;
    }
    std::wstring slashed = wideName;
    if (m_bSlashChange)
        std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    // A name the OEM code page cannot hold is stored in UTF-8 with the flag
    // that says so (unzip, 7z and Windows read it); the others as before.
    bool utf8 = false;
    CString name;
    if (m_bOemConversion) {
        bool lossless = true;
        std::string oem = CodePageFromWide(slashed, CP_OEMCP, &lossless);
        utf8 = !lossless;
        name = utf8 ? CodePageFromWide(slashed, CP_UTF8).c_str() : oem.c_str();
    } else {
        name = CodePageFromWide(slashed, CP_ACP).c_str();
    }
    if (name.IsEmpty())
        name.Format("file%i", GetEntryCount());
    bool directory = (header.m_uExternalAttr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory) {
        header.m_uMethod = 0;
        // Unpackers take a folder for a file unless its name ends with "/".
        if (name[name.GetLength() - 1] != '/')
            name += '/';
    }
    header.m_szFileName = name;
    if (!header.PrepareData(level, m_storage.GetSpanMode() == 1))
        ThrowError(CZipException::internalTooLongFileName);
    if (utf8) {
        header.m_uFlag |= kZipUtf8Flag;
        header.m_uVersionMadeBy = kZipMadeByNtfs;
    }
    m_info.m_pBuffer.Allocate(streamBufferSize);
    m_centralDir.AddNewEntry(header);
    CZipEntryHeader* entry = m_centralDir.CurrentEntry();
    entry->WriteLocal(&m_storage);

    m_info.m_uCrc32 = 0;
    m_iMethod = entry->m_uMethod;
    m_iFileOpened = 1;
    if (m_iMethod == 8)
        StartDeflate(level);
    // Stored entries count their bytes in the stream's totals themselves.
    m_info.m_stream.total_in = 0;
    m_info.m_stream.total_out = 0;
    m_uComprWritten = 0;
    m_info.m_stream.next_out = reinterpret_cast<Bytef*>(m_info.m_pBuffer.Data());
    m_info.m_stream.avail_out = streamBufferSize;
    return true;
}

void CZipArchive::WriteStreamBuffer()
{
    UINT bytes = streamBufferSize - m_info.m_stream.avail_out;
    // zlib counts its output in 32 bits: incompressible data near 4 GB grows past them.
    m_uComprWritten += bytes;
    if (m_uComprWritten > 0xFFFFFFFFull)
        ThrowError(CZipException::internalTooLarge);
    if (bytes > 0)
        m_storage.Write(m_info.m_pBuffer.Data(), bytes, false);
    m_info.m_stream.next_out = reinterpret_cast<Bytef*>(m_info.m_pBuffer.Data());
    m_info.m_stream.avail_out = streamBufferSize;
}

bool CZipArchive::WriteNewEntry(const void* buffer, DWORD size)
{
    if (m_iFileOpened != 1)
        return false;
    // Sizes are 32-bit in the records this archive writes.
    if (static_cast<ULONGLONG>(m_info.m_stream.total_in) + size > 0xFFFFFFFFull)
        ThrowError(CZipException::internalTooLarge);
    m_info.m_uCrc32 = crc32(m_info.m_uCrc32, static_cast<const Bytef*>(buffer), size);
    z_stream& stream = m_info.m_stream;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    stream.avail_in = size;
    while (stream.avail_in > 0) {
        if (stream.avail_out == 0)
            WriteStreamBuffer();
        if (m_iMethod == 8) {
            CheckForError(deflate(&stream, Z_NO_FLUSH));
        } else {
            uInt part = std::min(stream.avail_in, stream.avail_out);
            std::memcpy(stream.next_out, stream.next_in, part);
            stream.next_in += part;
            stream.avail_in -= part;
            stream.next_out += part;
            stream.avail_out -= part;
            stream.total_in += part;
            stream.total_out += part;
        }
    }
    return true;
}

bool CZipArchive::CloseNewEntry()
{
    if (m_iFileOpened != 1)
        return false;
    z_stream& stream = m_info.m_stream;
    if (m_iMethod == 8) {
        stream.avail_in = 0;
        for (;;) {
            if (stream.avail_out == 0)
                WriteStreamBuffer();
            int result = deflate(&stream, Z_FINISH);
            if (result == Z_STREAM_END)
                break;
            CheckForError(result);
        }
    }
    WriteStreamBuffer();
    CZipEntryHeader* entry = m_centralDir.CurrentEntry();
    entry->m_uComprSize = stream.total_out;
    entry->m_uUncomprSize = stream.total_in;
    entry->m_uCrc32 = m_info.m_uCrc32;
    m_centralDir.CloseNewEntry();
    m_iFileOpened = 0;
    return true;
}

bool CZipArchive::OpenEntry(int index)
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index) || m_storage.GetSpanMode() == 1 || m_iFileOpened != 0)
        return false;
    m_centralDir.OpenEntry(index);
    CZipEntryHeader* entry = m_centralDir.CurrentEntry();
    m_iMethod = entry->m_uMethod;
    m_info.m_pBuffer.Allocate(streamBufferSize);
    if (m_bDetectZlibMemoryLeaks)
        m_reader.SetAllocator(Alloc, Free, this);
    else
        m_reader.SetAllocator(Z_NULL, Z_NULL, Z_NULL);
    // Other methods, stored data that is not its own size, and a deflated
    // entry that claims to unpack to a thousand times its size (a bomb, not an
    // archive somebody made of their files) are refused alike.
    int started = m_reader.Start(*entry);
    if (started == kZipDataRefused)
        ThrowError(CZipException::internalBadZipFile);
    CheckForError(started);
    m_iFileOpened = -1;
    return true;
}

namespace {

bool FillFromStorage(void* context, unsigned char* data, uint32_t count)
{
    // The storage crosses volumes on its own and throws what it cannot read.
    static_cast<CZipVolumeStorage*>(context)->Read(data, count, false);
    return true;
}

}  // namespace

DWORD CZipArchive::ReadEntry(void* buffer, DWORD size)
{
    if (m_iFileOpened != -1)
        return 0;
    uint32_t got = 0;
    int result = m_reader.Read(reinterpret_cast<unsigned char*>(m_info.m_pBuffer.Data()), streamBufferSize,
                               static_cast<unsigned char*>(buffer), size, &got, FillFromStorage, &m_storage);
    if (result == kZipDataDamaged || result == kZipDataReadFailed)
        ThrowError(CZipException::internalBadZipFile);
    CheckForError(result);
    return got;
}

void CZipArchive::CheckEntryCrc()
{
    // An entry closed before its end gets no comparison.
    if (m_reader.CrcDiffers())
        ThrowError(CZipException::internalBadCrc);
}

void CZipArchive::EndEntry()
{
    // Only an entry read to its end stands at its data descriptor.
    m_centralDir.CloseEntry(m_reader.AllTaken());
    m_iFileOpened = 0;
}

bool CZipArchive::CloseEntry(LPCSTR targetPath)
{
    if (m_iFileOpened != -1)
        return false;
    CheckEntryCrc();
    CZipEntryHeader* entry = m_centralDir.CurrentEntry();
    bool result = true;
    if (targetPath) {
        try {
            CFileStatus status;
            status.m_ctime = CTime::GetCurrentTime();
            status.m_atime = status.m_ctime;
            status.m_mtime = entry->GetTime();
            status.m_attribute = static_cast<BYTE>(entry->m_uExternalAttr & FileAttributeMask);
            CFile::SetStatus(targetPath, status);
        } catch (CException* e) {
            e->Delete();
            result = false;
        }
    }
    EndEntry();
    return result;
}

bool CZipArchive::CloseEntry(CFile& target)
{
    std::wstring path;
    WideFromCodePage(static_cast<LPCSTR>(target.GetFilePath()), CP_ACP, &path);
    return CloseEntry(target, path);
}

bool CZipArchive::CloseEntry(CFile& target, const std::wstring& path)
{
    if (m_iFileOpened != -1) {
        target.Close();
        return false;
    }
    CheckEntryCrc();
    CZipEntryHeader* entry = m_centralDir.CurrentEntry();
    // The times go in through the handle that wrote the file: opening it again
    // by name costs a path look-up and a server round trip per entry under Wine.
    FILETIME now, modified;
    CTime current = CTime::GetCurrentTime();
    CTime entryTime = entry->GetTime();
    bool result = current.GetAsFileTime(now) != FALSE;
    bool hasModified = entryTime.GetTime() != 0 && entryTime.GetAsFileTime(modified);
    if (result && !SetFileTime(target.m_hFile, &now, &now, hasModified ? &modified : nullptr))
        result = false;
    target.Close();
    // A file just created already has the archive bit and nothing else.
    DWORD attributes = entry->m_uExternalAttr & FileAttributeMask;
    if (attributes != FILE_ATTRIBUTE_ARCHIVE &&
        !SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        result = false;
    EndEntry();
    return result;
}

bool CZipArchive::AddFile(LPCSTR path, int level, int bufferSize)
{
    return AddFileAs(path, ZipPath::WithoutDrive(path), level, bufferSize);
}

bool CZipArchive::AddFileAs(LPCSTR path, LPCSTR name, int level, int bufferSize)
{
    std::wstring widePath, wideName;
    if (!path || !name || !WideFromCodePage(path, CP_ACP, &widePath) || !WideFromCodePage(name, CP_ACP, &wideName))
        return false;
    return AddFileAs(widePath, wideName, level, bufferSize);
}

bool CZipArchive::AddFileAs(const std::wstring& path, const std::wstring& name, int level, int bufferSize)
{
    if (bufferSize <= 0 || IsClosed() || name.empty())
        return false;
    CZipEntryHeader header;
    // The source opens before the entry, so a file that cannot be read leaves
    // no entry open. Under Wine each look-up of a path by name is a server
    // round trip (and a status read through a handle costs several): the
    // status read here is the only look-up besides the open.
    CFileStatus status;
    if (!CFile::GetStatus(path.c_str(), status))
        return false;
    bool isFile = !(status.m_attribute & CFile::directory);
    CFile source;
    if (isFile) {
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        source.m_hFile = handle;
        // A failing read names the file, as the system's characters show it.
        source.SetFilePath(CodePageFromWide(path, CP_ACP).c_str());
    }
    // Opened by handle, the file is closed here on every way out.
    struct Closer {
        CFile& file;
        ~Closer() { file.Abort(); }
    } closer{source};
    try {
        // The format's sizes are 32-bit: a file of 4 GB or more is refused
        // before anything of it is written.
        LARGE_INTEGER size;
        if (isFile && GetFileSizeEx(source.m_hFile, &size) && static_cast<ULONGLONG>(size.QuadPart) > 0xFFFFFFFFull)
            ThrowError(CZipException::internalTooLarge);
        if (!StartNewEntry(header, level, &status, name))
            return false;
        if (isFile) {
            CZipByteBuffer& buffer = m_fileBuffer;
            buffer.Allocate(bufferSize);
            ULONGLONG read = 0;
            for (;;) {
                if (m_pProgress) {
                    if (!m_pProgress(m_pProgressData))
                        return false;
                    // What the caller ran meanwhile may have closed the archive, and its buffers with it.
                    if (m_iFileOpened != 1)
                        return false;
                }
                ZipCheckIo(zipSourceRead, read, static_cast<UINT>(bufferSize));
                UINT got = source.Read(buffer.Data(), static_cast<UINT>(bufferSize));
                read += got;
                WriteNewEntry(buffer.Data(), got);
                if (got < static_cast<UINT>(bufferSize))
                    break;
            }
        }
        CloseNewEntry();
    } catch (CException*) {
        source.Abort();
        Close(true);
        throw;
    }
    return true;
}

void CZipArchive::CheckFreeSpace(LPCSTR folder, const CZipEntryHeader& entry)
{
    // What a bomb declares is refused before anything is written: the whole
    // archive at the first extraction into a folder, a large entry again when
    // it comes (the disk may have filled meanwhile).
    CString where = folder;
    ULONGLONG needed = 0;
    if (where != m_szSpaceChecked) {
        std::vector<const ZipHeaderFields*> files;
        for (int i = 0; i < GetEntryCount(); ++i) {
            const CZipEntryHeader* header = m_centralDir.GetHeader(i);
            if (!header->IsDirectory())
                files.push_back(header);
        }
        needed = DeclaredTotals(files).bytes;
    } else if (!entry.IsDirectory() && entry.m_uUncomprSize >= largeEntry) {
        needed = entry.m_uUncomprSize;
    }
    if (needed > 0 && needed > FreeSpaceFor(where))
        throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, folder);
    m_szSpaceChecked = where;
}

bool CZipArchive::TargetFits(LPCSTR folder, const std::wstring& target, bool isFolder)
{
    std::wstring base = WideFolder(folder);
    if (target.size() <= base.size())
        return true;
    return EntryPathFits(base.size(), target.substr(base.size() + 1), isFolder, kWorkingNameLength);
}

std::wstring CZipArchive::SafeTarget(LPCSTR folder, const std::wstring& name, EntryLevel* why)
{
    // The rule reads the name's levels by their ASCII separators, dots and
    // reserved characters, which UTF-8 keeps as they are.
    std::string path;
    bool isFolder = false;
    EntryLevel verdict = name.empty() ? kEntryLevelUnusable
                                      : EntryPathOf(CodePageFromWide(name, CP_UTF8), &path, &isFolder);
    if (why)
        *why = verdict == kEntryLevelName ? kEntryLevelUnusable : verdict;
    // A file needs a name; "./" is the folder itself, made by the caller.
    if (verdict != kEntryLevelName || (path.empty() && !isFolder))
        return std::wstring();
    std::wstring target = WideFolder(folder);
    std::wstring below;
    if (!path.empty() && !WideFromCodePage(path, CP_UTF8, &below))
        return std::wstring();
    if (!below.empty())
        target += L"\\" + below;
    return target;
}

bool CZipArchive::ExtractEntry(int index, LPCSTR folder, int bufferSize)
{
    m_bThroughLink = false;
    m_bTooLong = false;
    m_lastProblem = kZipEntryFine;
    if (bufferSize <= 0 || IsClosed() || !m_centralDir.IsValidIndex(index))
        return false;
    const CZipEntryHeader header = *m_centralDir.GetHeader(index);
    // A link, an encrypted entry and the like are left out whole, by name:
    // written as a file it would hold its target's name or garbage.
    try {
        m_lastProblem = EntryProblem(index);
    } catch (CException*) {
        Close(true);
        throw;
    }
    if (m_lastProblem != kZipEntryFine)
        return false;
    std::wstring target = SafeTarget(folder, GetEntryName(index));
    if (target.empty()) {
        // The exception names the archive, as all of them do.
        CString archive = m_storage.m_file.GetFilePath();
        Close(true);
        ThrowZipException(CZipException::internalBadZipFile, archive);
    }
    // Refused before a level of it is made: a path the system cannot take
    // would leave a chain of empty folders and fail all the same.
    if (!TargetFits(folder, target, header.IsDirectory())) {
        m_bTooLong = true;
        return false;
    }
    try {
        CheckFreeSpace(folder, header);
    } catch (CException*) {
        Close(true);
        throw;
    }
    if (header.IsDirectory()) {
        m_szLastFolder.clear();
        // "./": the folder itself, which is the caller's, attributes and all.
        if (target == WideFolder(folder))
            return true;
        LevelsState made = MakeLevels(folder, target);
        m_bThroughLink = made == levelsThroughLink;
        if (made != levelsPlain)
            return false;
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_DIRECTORY | (header.m_uExternalAttr & FileAttributeMask));
        return true;
    }
    // The entry is written beside its name and takes it by a rename once it
    // is whole and its CRC checked: a damaged entry or a full disk leaves the
    // file the user agreed to replace as it was.
    CFile file;
    std::wstring beside;
    BY_HANDLE_FILE_INFORMATION written = {};
    // The folders made for this entry: taken away again, when empty, if it fails.
    std::vector<std::wstring> madeLevels;
    // A name beyond the ANSI code page cannot go into the framework's texts:
    // failures name the file as the system's characters show it.
    CString shown = CodePageFromWide(target, CP_ACP).c_str();
    try {
        // Entries of one folder follow each other: its levels are made (or
        // found) once, and again only when the file cannot be created there.
        std::wstring parent = ParentOf(target);
        bool known = parent == m_szLastFolder;
        m_szLastFolder.clear();
        LevelsState made = known ? levelsPlain : MakeLevels(folder, parent, &madeLevels);
        DWORD error = 0;
        auto create = [&] {
            beside = KovaMakeTempNameW(parent);
            if (beside.empty())
                return false;
            m_storage.TellWorkingName(beside, true);
            HANDLE handle = CreateFileW(beside.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                error = GetLastError();
                m_storage.TellWorkingName(beside, false);
                return false;
            }
            file.m_hFile = handle;
            return true;
        };
        bool opened = made == levelsPlain && create();
        if (!opened && made == levelsPlain && known) {
            made = MakeLevels(folder, parent, &madeLevels);
            opened = made == levelsPlain && create();
        }
        if (!opened) {
            beside.clear();
            RemoveMadeLevels(madeLevels);
            m_bThroughLink = made == levelsThroughLink;
            if (m_bThroughLink)
                return false;
            if (made == levelsFailed)
                CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), CodePageFromWide(parent, CP_ACP).c_str());
            CFileException::ThrowOsError(static_cast<LONG>(error), shown);
        }
        GetFileInformationByHandle(file.m_hFile, &written);
        if (!OpenEntry(index)) {
            file.Close();
            LetWorkingGo(beside, written);
            RemoveMadeLevels(madeLevels);
            return false;
        }
        m_szLastFolder = parent;
        CZipByteBuffer& buffer = m_fileBuffer;
        buffer.Allocate(bufferSize);
        for (;;) {
            // A stop asked while a big entry comes out ends it part-way: its
            // working file goes, a file of its name stays as it was.
            if (m_pProgress && !m_pProgress(m_pProgressData)) {
                EndEntry();
                file.Close();
                m_szLastFolder.clear();
                LetWorkingGo(beside, written);
                RemoveMadeLevels(madeLevels);
                return false;
            }
            DWORD got = ReadEntry(buffer.Data(), static_cast<DWORD>(bufferSize));
            file.Write(buffer.Data(), got);
            if (got < static_cast<DWORD>(bufferSize))
                break;
        }
        bool closed = CloseEntry(file, beside);
        // Looked at again between the write and the rename, the moment that
        // decides where the file lands: a level swapped for a link before the
        // file was made is seen now, one swapped after it leaves the file
        // written beside the name out of the rename's reach.
        LevelsState now = LookAtLevels(folder, parent);
        m_bThroughLink = now == levelsThroughLink;
        if (closed && now == levelsPlain && MoveFileExW(beside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            m_storage.TellWorkingName(beside, false);
            return true;
        }
        m_szLastFolder.clear();
        LetWorkingGo(beside, written);
        // Not through a link: a level swapped for one leads elsewhere now.
        if (now == levelsPlain)
            RemoveMadeLevels(madeLevels);
        return false;
    } catch (CException*) {
        file.Abort();
        if (!beside.empty())
            LetWorkingGo(beside, written);
        RemoveMadeLevels(madeLevels);
        Close(true);
        throw;
    }
}

void CZipArchive::Close(bool afterException)
{
    if (IsClosed()) {
        if (!m_storage.IsClosed(false))
            m_storage.Close(true);
        return;
    }
    // A new archive that failed half-way is no archive: the storage drops it
    // and leaves what had the name before. One that existed is mended.
    if (afterException && !m_bNewArchive)
        m_centralDir.Recover();
    if (!afterException) {
        try {
            if (m_iFileOpened == -1)
                CloseEntry();
            else if (m_iFileOpened == 1)
                CloseNewEntry();
            m_centralDir.Write();
        } catch (CException*) {
            Close(true);
            throw;
        }
    }
    EndStream();
    m_iFileOpened = 0;
    m_info.m_pBuffer.Release();
    m_fileBuffer.Release();
    m_centralDir.Clear();
    try {
        m_storage.Close(afterException);
    } catch (CException*) {
        m_storage.Close(true);
        throw;
    }
}
