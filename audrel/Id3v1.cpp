#include "Id3v1.h"

#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Id3v1Genres.h"
#include "audrel.h"

namespace {

void CopyField(char* field, int width, const char* text)
{
    if (!text)
        return;
    size_t length = strnlen(text, width);
    memcpy(field, text, length);
}

void PutField(unsigned char* at, const char* field, int width)
{
    // Fields are blank-padded in the block, never zero-padded.
    size_t length = strnlen(field, width);
    memset(at, ' ', width);
    memcpy(at, field, length);
}

void TruncateTo(FILE* file, long size)
{
#ifdef _WIN32
    _chsize(_fileno(file), size);
#else
    int ignored = ftruncate(fileno(file), size);
    (void)ignored;
#endif
}

}  // namespace

void MP3id3v1_set(char* field, int width)
{
    size_t length = strnlen(field, width);
    if (length >= static_cast<size_t>(width))
        return;
    memset(field + length, ' ', width - length);
    field[width] = '\0';
}

void MP3id3v1_make(ID3TAGDATA* tag)
{
    unsigned char* block = tag->block;
    memcpy(block, "TAG", 3);
    PutField(block + 3, tag->title, 30);
    PutField(block + 33, tag->artist, 30);
    PutField(block + 63, tag->album, 30);
    PutField(block + 93, tag->year, 4);
    PutField(block + 97, tag->comment, 30);
    if (tag->track != 0) {
        block[125] = 0;
        block[126] = tag->track;
    }
    // Genre 0 is a genre of its own; it is written as 0, not as a blank.
    block[127] = tag->genre;
    tag->valid = 1;
}

int MP3id3v1_write(const char* path, const ID3TAGDATA* tag)
{
    if (!tag || tag->valid != 1 || !path)
        return -1;
    FILE* file = fopen(path, "rb+");
    if (!file)
        return -1;
    // Unbuffered: a block the disk refused is not written again at the close,
    // after the file was given back its length.
    setvbuf(file, nullptr, _IONBF, 0);
    bool ok = fseek(file, 0, SEEK_END) == 0;
    long size = ok ? ftell(file) : -1;
    ok = size >= 0;
    long at = size;
    if (ok && size >= 128) {
        char head[3];
        ok = fseek(file, size - 128, SEEK_SET) == 0 && fread(head, 1, 3, file) == 3;
        // Only an exact "TAG" is a tag: untagged audio may well start its last
        // 128 bytes with "tag" and must not be overwritten.
        if (ok && memcmp(head, "TAG", 3) == 0)
            at = size - 128;
    }
    bool placed = ok && fseek(file, at, SEEK_SET) == 0;
    ok = placed && fwrite(tag->block, 1, 128, file) == 128 && fflush(file) == 0;
    // A tag appended in part (a full disk) is taken back: the file keeps the
    // length and the bytes it had.
    if (!ok && placed && at == size)
        TruncateTo(file, size);
    if (fclose(file) != 0)
        ok = false;
    return ok ? 0 : -1;
}

int MP3SetID3v1Info(const char* path, const ID3Info* info)
{
    if (!info)
        return -1;
    ID3TAGDATA tag;
    memset(&tag, ' ', sizeof tag);
    tag.title[30] = tag.artist[30] = tag.album[30] = tag.comment[30] = '\0';
    tag.year[4] = '\0';
    CopyField(tag.title, 30, info->title);
    CopyField(tag.artist, 30, info->artist);
    CopyField(tag.album, 30, info->album);
    CopyField(tag.comment, 30, info->comment);
    if (info->year > 0) {
        // Bounded to the four characters of the field: a five-digit year keeps
        // its first four.
        char year[16];
        snprintf(year, sizeof year, "%4.4d", info->year);
        memcpy(tag.year, year, 4);
    }
    // The engine's tag reader stores the genre's name, the application the
    // number as a one-byte text: both must give the same number back.
    tag.genre = static_cast<unsigned char>(Id3v1GenreNumber(info->genre));
    tag.track = static_cast<unsigned char>(info->track & 0xFF);
    MP3id3v1_make(&tag);
    return MP3id3v1_write(path, &tag);
}
