// The media records shared with the application.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "audrel.h"

#include "HeapText.h"

#if defined(_WIN32) && !defined(_WIN64)
// The application and the plug-ins are built separately against these layouts.
static_assert(sizeof(ID3Info) == 88, "ID3Info layout");
static_assert(offsetof(ID3Info, genre) == 12, "ID3Info layout");
static_assert(offsetof(ID3Info, year) == 48, "ID3Info layout");
static_assert(offsetof(ID3Info, tagFlag) == 56, "ID3Info layout");
static_assert(offsetof(ID3Info, crc) == 72, "ID3Info layout");
static_assert(offsetof(ID3Info, copyrightBit) == 84, "ID3Info layout");
static_assert(sizeof(MediaFileInfo) == 356, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, type) == 4, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, comment) == 16, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, channels) == 280, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, fileSize) == 304, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, quality) == 320, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, volume) == 324, "MediaFileInfo layout");
static_assert(offsetof(MediaFileInfo, id3v1) == 348, "MediaFileInfo layout");
#endif
static_assert(sizeof(PluginWaveFormat) == 18, "PluginWaveFormat is WAVEFORMATEX");

ID3Info::ID3Info()
{
    memset(static_cast<void*>(this), 0, sizeof *this);
    ReplaceHeapText(&comment, "KOVA");
}

ID3Info::~ID3Info()
{
    char* texts[] = {artist, album, title, genre, comment, composer, origArtist, copyright, url, encoder};
    for (char* text : texts)
        free(text);
    free(data);
    dataLength = 0;
}

int ID3Info::SetArtist(const char* text) { return ReplaceHeapText(&artist, text); }
int ID3Info::SetAlbum(const char* text) { return ReplaceHeapText(&album, text); }
int ID3Info::SetTitle(const char* text) { return ReplaceHeapText(&title, text); }
int ID3Info::SetGenre(const char* text) { return ReplaceHeapText(&genre, text); }
int ID3Info::SetComment(const char* text) { return ReplaceHeapText(&comment, text); }
int ID3Info::SetComposer(const char* text) { return ReplaceHeapText(&composer, text); }
int ID3Info::SetOrigArtist(const char* text) { return ReplaceHeapText(&origArtist, text); }
int ID3Info::SetCopyright(const char* text) { return ReplaceHeapText(&copyright, text); }
int ID3Info::SetUrl(const char* text) { return ReplaceHeapText(&url, text); }
int ID3Info::SetEncoder(const char* text) { return ReplaceHeapText(&encoder, text); }

MediaFileInfo::MediaFileInfo()
    : path(nullptr),
      channels(2),
      bits(16),
      rate(44100),
      outChannels(2),
      outRate(48000),
      outBits(16),
      fileSize(0),
      duration(0),
      changeMode(0),
      mergeLink(0),
      quality(-1),
      volume(1.0f),
      id3v1(new ID3Info),
      id3v2(new ID3Info)
{
    memset(type, 0, sizeof type);
    memset(comment, 0, sizeof comment);
    strcpy(comment, "KOVA");
    for (int& word : options)
        word = -1;
}

MediaFileInfo::~MediaFileInfo()
{
    free(path);
    delete id3v1;
    delete id3v2;
}

int MediaFileInfo::SetPath(const char* text) { return ReplaceHeapText(&path, text); }

namespace {

// A fixed text field: the copy is cut to the field, and the rest is zeroed so
// that no earlier, longer text shows behind the NUL.
int CopyIntoField(char* field, size_t size, size_t limit, const char* text)
{
    size_t length = text ? strnlen(text, limit) : 0;
    if (length >= size)
        length = size - 1;
    memset(field, 0, size);
    memcpy(field, text ? text : "", length);
    return static_cast<int>(length + 1);
}

bool SameTypeName(const char* type, const char* lower)
{
    for (; *type && *lower; ++type, ++lower) {
        if (tolower(static_cast<unsigned char>(*type)) != *lower)
            return false;
    }
    return *type == *lower;
}

}  // namespace

int MediaFileInfo::SetFormatName(const char* text)
{
    return CopyIntoField(type, sizeof type, sizeof type - 1, text);
}

int MediaFileInfo::SetComment(const char* text)
{
    return CopyIntoField(comment, sizeof comment, 260, text);
}

void MediaFileInfo::ResetOutputFormat()
{
    outChannels = 2;
    outBits = 16;
    outRate = 48000;
    // The HCOM and SB writers take nothing but mono 8-bit 22050 Hz.
    if (SameTypeName(type, "hcom") || SameTypeName(type, "sb")) {
        outChannels = channels = 1;
        outBits = bits = 8;
        outRate = rate = 22050;
    }
    // Psion's WVE holds mono 8-bit A-law at 8000 Hz and nothing else: the
    // samples are converted to that, whatever the source (16-bit or stereo).
    if (SameTypeName(type, "wve")) {
        outChannels = channels = 1;
        outBits = bits = 8;
        outRate = rate = 8000;
    }
    // A CD music file is the disc's own format: stereo 16-bit at 44100 Hz.
    if (SameTypeName(type, "cdr")) {
        outChannels = channels = 2;
        outBits = bits = 16;
        outRate = rate = 44100;
    }
}
