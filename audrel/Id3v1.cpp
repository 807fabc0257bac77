#include "Id3v1.h"

#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Id3v1Fields.h"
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

// An edit changes only the fields the user changed: a field of the tag in the
// file that reads the same as the new one keeps its bytes (other programs pad
// with zero bytes, and a year of "0\0\0\0" reads as none, as blanks do).
void KeepUnchangedFields(unsigned char* block, const unsigned char* old)
{
    struct Field {
        size_t at, length;
    };
    const Field texts[] = {{3, 30}, {33, 30}, {63, 30}};
    for (const Field& f : texts)
        if (Id3v1FieldText(block + f.at, f.length) == Id3v1FieldText(old + f.at, f.length))
            memcpy(block + f.at, old + f.at, f.length);
    if (Id3v1YearValue(block + 93) == Id3v1YearValue(old + 93))
        memcpy(block + 93, old + 93, 4);
    // The comment reads 28 bytes when byte 125 is zero (the track follows).
    const bool newShort = block[125] == 0, oldShort = old[125] == 0;
    const int newTrack = newShort ? block[126] : 0, oldTrack = oldShort ? old[126] : 0;
    const std::string newComment = Id3v1FieldText(block + 97, newShort ? 28 : 30);
    const std::string oldComment = Id3v1FieldText(old + 97, oldShort ? 28 : 30);
    if (newComment == oldComment) {
        if (newTrack == oldTrack)
            memcpy(block + 97, old + 97, 30);
        else
            memcpy(block + 97, old + 97, 28);
    }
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
    unsigned char block[128];
    memcpy(block, tag->block, sizeof block);
    if (ok && size >= 128) {
        unsigned char old[128];
        ok = fseek(file, size - 128, SEEK_SET) == 0 && fread(old, 1, sizeof old, file) == sizeof old;
        // Only an exact "TAG" is a tag: untagged audio may well start its last
        // 128 bytes with "tag" and must not be overwritten.
        if (ok && memcmp(old, "TAG", 3) == 0) {
            at = size - 128;
            KeepUnchangedFields(block, old);
        }
    }
    bool placed = ok && fseek(file, at, SEEK_SET) == 0;
    ok = placed && fwrite(block, 1, sizeof block, file) == sizeof block && fflush(file) == 0;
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
