/*
 * Finds out what a media file holds and runs archive jobs for the application. GetMediaFileInfo
 * lets CAudrel fill the record first, then goes by the type in that record: CD track files and
 * MPEG audio get a second pass that reads the file itself and overwrites fields. The MPEG pass
 * searches for a credible first frame, asks a decoder core which format it will deliver, and only
 * then stores length and format. For archives, paths are collected in a list that WriteTgzArchive
 * hands over whole, while extraction uses only its arguments.
 */
#include "PlayerEngine.h"

#include <windows.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "CdTrackInfo.h"
#include "EngineContext.h"
#include "LogFile.h"
#include "MediaUrl.h"
#include "TarArchive.h"
#include "XingInputFormat.h"
#include "audrel.h"
#include "mpeg/MpegDecoder.h"
#include "MP3ID3v1.h"
#include "PlayListItem.h"

namespace {

// A CD track file holds its length at bytes 40 to 42 (frame, second, minute);
// the three bytes at 36 belong to the same record and must be there too.
const long kCdRecordAt = 36;
const long kCdLengthAt = 40;
const int64_t kCdBytesPerSecond = 176400;  // 44.1 kHz, 16-bit stereo
const size_t kTextBuffer = 260;

// As far into a file as the decoder's header check looks for three frames that
// agree (its 32 attempts over 8 KB windows).
const size_t kFrameScanBytes = 32 * 8192;
const int kFramesToAgree = 3;
const int kMaxFrameBytes = 2881;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

struct CoreDeleter {
    void operator()(MpegDecoder* core) const { MpegDecoderDestroy(core); }
};

// A size the record's 32-bit field can hold: 2 GB and more read as the largest.
int ClampToInt(int64_t value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Measures by seeking to the end, then rewinds. If either seek fails the answer is -1, which
// MpegFileInfo rejects together with an empty file.
int64_t FileLength(FILE* file)
{
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    int64_t length = _ftelli64(file);
    return _fseeki64(file, 0, SEEK_SET) == 0 ? length : -1;
}

// A short read counts as failure, so a range that runs past the end of the file is refused, as is
// a negative offset.
bool ReadAt(FILE* file, int64_t offset, void* bytes, size_t count)
{
    return offset >= 0 && _fseeki64(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

// The byte our converter writes just before the ID3v1 tag (or last, without
// one); -1 when the file is too short to hold it.
int QualityByte(FILE* file, int64_t length)
{
    char tag[3] = {};
    // 129 bytes is the least that holds a 128-byte tag and one byte before it. In a 1000-byte file
    // the quality byte is at offset 871 with a tag and at 999 without one. For an empty file the
    // offset becomes -1, which ReadAt refuses.
    bool tagged = length >= 129 && ReadAt(file, length - 128, tag, sizeof tag) && _strnicmp(tag, "TAG", 3) == 0;
    unsigned char quality = 0;
    if (!ReadAt(file, tagged ? length - 129 : length - 1, &quality, 1))
        return -1;
    return quality;
}

// Compares only what should stay constant through a stream. Bit rate and padding are left out
// because they may change from frame to frame.
bool FramesAgree(const MpegFrameHeader& a, const MpegFrameHeader& b)
{
    return a.layerCode == b.layerCode && a.sampleRateIndex == b.sampleRateIndex && a.idBit == b.idBit &&
           a.mode == b.mode;
}

// The first frame of a run the decoder unit accepts: Layer II or III, three
// frames that agree, or fewer when the file ends after them.
bool FindFirstFrame(FILE* file, int64_t length, MpegFrameHeader* first, int* firstSize)
{
    // Reads beyond the scan window so that a candidate near its end can still be checked against
    // the frames after it: 262144 + 3 * 2881 = 270787 bytes at most.
    size_t want = kFrameScanBytes + kFramesToAgree * kMaxFrameBytes;
    size_t count = length < static_cast<int64_t>(want) ? static_cast<size_t>(length) : want;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[count ? count : 1]);
    if (!data || !ReadAt(file, 0, data.get(), count))
        return false;
    // Running out of bytes means the end of the file only if the buffer holds all of it; otherwise
    // the run was merely cut off.
    bool wholeFile = static_cast<int64_t>(count) == length;
    size_t start = 0;
    while (start < count && start < kFrameScanBytes) {
        // Preset to a value no found position reaches, so an unchanged skipped means that no
        // header was found.
        size_t skipped = count;
        MpegFrameHeader header = {};
        int size = FindFrameHeader(data.get() + start, count - start, &header, nullptr, &skipped);
        if (skipped == count)
            return false;  // no sync left
        size_t at = start + skipped;
        // A rejected candidate moves the search on by one byte, not by its frame size, because the
        // size in a false header means nothing and could jump over the real first frame.
        start = at + 1;
        if (size <= 0 || (header.layerCode != 1 && header.layerCode != 2))
            continue;
        MpegFrameHeader previous = header;
        // The parsed size excludes padding, so it is added here. A Layer III frame of 417 bytes
        // with its padding bit set puts the next header 418 bytes on.
        size_t next = at + size + (header.paddingBit ? MpegPaddingBytes(header) : 0);
        bool accepted = false;
        for (int frame = 1; frame < kFramesToAgree; ++frame) {
            if (next >= count) {
                // A file of fewer than three frames passes only if its last frame ends exactly at
                // the end of the file.
                accepted = wholeFile && next == count;
                break;
            }
            MpegFrameHeader following = {};
            int nextSize = ParseFrameHeader(data.get() + next, count - next, &following);
            if (nextSize <= 0 || nextSize > kMaxFrameBytes || !FramesAgree(previous, following))
                break;
            previous = following;
            next += nextSize + (following.paddingBit ? MpegPaddingBytes(following) : 0);
            // Becomes true on the second follower, when three frames in a row have agreed.
            accepted = frame == kFramesToAgree - 1;
        }
        if (accepted) {
            *first = header;
            *firstSize = size;
            return true;
        }
    }
    return false;
}

// Channels, bits and sample rate as the decoder core will deliver them.
bool OutputFormatOf(const MpegFrameHeader& header, int frameSize, MpegDecodeInfo* out)
{
    // This core exists only to be asked for its output format and is destroyed on return. Zero
    // channels, rate or bits count as failure, so the caller never stores such a format.
    std::unique_ptr<MpegDecoder, CoreDeleter> core(MpegDecoderCreate());
    if (!core || !DecoderSetup(core.get(), &header, frameSize, 0, 0, 0, 24000))
        return false;
    GetDecodeInfo(core.get(), out);
    return out->channels > 0 && out->sampleRate > 0 && out->bitsPerValue > 0;
}

bool HasDigitAfterMp(const char* type)
{
    // Callers must have matched "mp" first; index 2 is then at worst the terminator, which is no
    // digit.
    return std::isdigit(static_cast<unsigned char>(type[2])) != 0;
}

}  // namespace

PlayerEngine::PlayerEngine() : context_(CreateEngineContext())
{
    // The context is null when memory ran out, and the constructor still completes.
    if (context_ && context_->log)
        context_->log->Error("context created\n");
}

PlayerEngine::~PlayerEngine()
{
    delete context_;
}

// --- media information ---------------------------------------------------------

int PlayerEngine::GetMediaFileInfo(const char* path, MediaFileInfo* info)
{
    if (!path || !*path || !info)
        return -1;
    info->SetPath(path);
    int result = -1;
    {
        // Scoped so that the conversion class is destroyed before the passes below open the same
        // path.
        std::unique_ptr<CAudrel> audrel(new (std::nothrow) CAudrel);
        if (!audrel)
            return -1;
        result = audrel->GetMediaFileInfo(path, info);
    }
    const char* type = info->type;
    // An "mp" type without a digit, "mpg" among them, is not MPEG audio: what
    // the conversion class found stands, failure included.
    if (_stricmp(type, "cda") == 0)
        return CdTrackFileInfo(path, info);
    // "mp3" goes on to MpegFileInfo, "mpg" keeps the conversion class's result, and "mpeg" ends in
    // -1.
    if (_strnicmp(type, "mp", 2) == 0 && _stricmp(type, "mpg") != 0)
        return HasDigitAfterMp(type) ? MpegFileInfo(path, info) : -1;
    return result;
}

int PlayerEngine::CdTrackFileInfo(const char* path, MediaFileInfo* info)
{
    unsigned char record[3], length[3];
    {
        FilePtr file(std::fopen(path, "rb"));
        if (!file || !ReadAt(file.get(), kCdRecordAt, record, sizeof record) ||
            !ReadAt(file.get(), kCdLengthAt, length, sizeof length))
            return -1;
    }
    // The frame byte is dropped, so the length is in whole seconds. Bytes 10, 30, 3 give 3 * 60 +
    // 30 = 210 seconds and a size of 210 * 176400 = 37,044,000 bytes.
    int seconds = length[2] * 60 + length[1];
    info->duration = seconds;
    info->fileSize = ClampToInt(seconds * kCdBytesPerSecond);

    char title[kTextBuffer] = {}, artist[kTextBuffer] = {}, album[kTextBuffer] = {};
    // Titles are optional: when the lookup fails, the length already stored still makes the call a
    // success.
    if (GetCdTrackInfo(title, path, -1, artist, album, kTextBuffer) != 0)
        return 0;
    title[kTextBuffer - 1] = artist[kTextBuffer - 1] = album[kTextBuffer - 1] = '\0';
    ID3Info* tag = info->id3v1;
    // Without a title, the artist and album are not stored either.
    if (!title[0] || !tag)
        return 0;
    tag->SetTitle(title);
    if (artist[0])
        tag->SetArtist(artist);
    if (album[0])
        tag->SetAlbum(album);
    return 0;
}

int PlayerEngine::MpegFileInfo(const char* path, MediaFileInfo* info)
{
    if (info->id3v1) {
        // ReadId3Info reads the file only when this flag is 1. The tag comes before the steps that
        // can fail, so its texts are in the record even when the result is -1.
        info->id3v1->tagFlag = 1;
        ReadId3Info(path, info->id3v1);
    }
    char url[kTextBuffer];
    uint32_t urlLength = sizeof url;
    if (UrlFromPath(path, url, &urlLength) != 0)
        return -1;
    std::unique_ptr<LMC> decoder(NewXingInputFormat(context_));
    FilePtr file(std::fopen(path, "rb"));
    if (!decoder || !file)
        return -1;
    int64_t length = FileLength(file.get());
    if (length <= 0)
        return -1;

    int quality = QualityByte(file.get(), length);
    // Any other value, including -1 for an unreadable byte, leaves the record's quality as it was.
    if (quality >= 1 && quality <= 9)
        info->quality = quality;

    MpegFrameHeader first = {};
    int frameSize = 0;
    MpegDecodeInfo format = {};
    // Both checks come before the fields below are written, so a file without a usable frame
    // leaves them as the conversion class set them.
    if (!FindFirstFrame(file.get(), length, &first, &frameSize) || !OutputFormatOf(first, frameSize, &format))
        return -1;
    info->duration = decoder->GetTotalTime(url);
    info->channels = format.channels;
    info->bits = format.bitsPerValue;
    info->rate = format.sampleRate;
    info->fileSize = ClampToInt(length);
    if (ID3Info* tag = info->id3v1) {
        // In an MPEG header a protection bit of 0 means that a CRC follows, hence the inversion.
        tag->crc = first.protectionBit == 0 ? 1 : 0;
        tag->original = first.originalBit;
        tag->emphasis = first.emphasis != 0 ? 1 : 0;
        tag->copyrightBit = first.copyrightBit;
    }
    return 0;
}

int PlayerEngine::ReadId3Info(const char* path, ID3Info* info)
{
    if (!info)
        return -1;
    TrackMetaData meta;
    char url[kTextBuffer];
    uint32_t urlLength = sizeof url;
    // When this test or the reader's allocation fails, meta stays as constructed and is still
    // copied, so 0 does not tell whether a tag was found.
    if (info->tagFlag == 1 && path && UrlFromPath(path, url, &urlLength) == 0) {
        std::unique_ptr<MP3ID3v1> reader(new (std::nothrow) MP3ID3v1(context_));
        if (reader)
            reader->ReadMetaData(url, &meta);
    }
    info->SetArtist(meta.artist.c_str());
    info->SetTitle(meta.title.c_str());
    info->SetAlbum(meta.album.c_str());
    info->SetGenre(meta.genre.c_str());
    info->SetComment(meta.comment.c_str());
    info->year = meta.year;
    info->track = meta.track;
    return 0;
}

const char* const* PlayerEngine::GetGenreNames()
{
    // The tag reader's table ends with an empty name for unknown numbers; the
    // application's lists want the names alone and a null end.
    static const struct Table {
        const char* names[kId3v1GenreCount];
        Table()
        {
            // Stops one short of the source table: the slot of its last, empty name takes the null
            // end instead. The table is built once, on the first call.
            for (int i = 0; i + 1 < kId3v1GenreCount; ++i)
                names[i] = kId3v1Genres[i];
            names[kId3v1GenreCount - 1] = nullptr;
        }
    } table;
    return table.names;
}

int PlayerEngine::GetGenreCount()
{
    int count = 0;
    for (const char* const* name = GetGenreNames(); *name; ++name)
        ++count;
    return count;
}

// --- tar.gz archives -----------------------------------------------------------

int PlayerEngine::AddArchiveFile(const char* path)
{
    if (!path)
        return 2;
    // The string is copied, so the caller may free its own. Duplicates are kept and the file is
    // not opened here.
    archiveFiles_.push_back(path);
    return 0;
}

int PlayerEngine::ClearArchiveFiles()
{
    archiveFiles_.clear();
    return 0;
}

bool PlayerEngine::WriteTgzArchive(const char* archive)
{
    if (!archive || !*archive)
        return false;
    TarArchive tar;
    // The list survives the call; use ClearArchiveFiles before collecting files for another
    // archive.
    return tar.WriteTgz(archive, archiveFiles_) == kTarOk;
}

bool PlayerEngine::ExtractArchive(const char* archive, const char* folder)
{
    if (!archive || !*archive || !folder || !*folder)
        return false;
    TarArchive tar;
    return tar.ExtractArchive(archive, folder) == kTarOk;
}
