/*
 * Copies media records field by field into a destination the caller provides. CopyMediaFileInfo
 * copies the file's own data, then calls CopyID3Info for each tag the source has. A null argument
 * leaves the destination untouched, and the result is 0 either way, so callers cannot tell a
 * skipped copy from a done one.
 */
#include "MediaCopy.h"

#include "Id3Genre.h"

#include <string.h>

int CopyID3Info(ID3Info* dst, const ID3Info* src)
{
    if (!dst || !src)
        return 0;
    // Through the setters: a text the source lacks keeps the destination's.
    dst->SetArtist(src->artist);
    dst->SetAlbum(src->album);
    dst->SetTitle(src->title);
    // Genre 0 is a one-byte block whose byte is NUL: the setter would drop it.
    CopyGenre(dst, src);
    dst->SetComment(src->comment);
    dst->SetComposer(src->composer);
    dst->SetOrigArtist(src->origArtist);
    dst->SetCopyright(src->copyright);
    dst->SetUrl(src->url);
    dst->SetEncoder(src->encoder);
    dst->year = src->year;
    dst->track = src->track;
    dst->tagFlag = src->tagFlag;
    memcpy(dst->reserved, src->reserved, sizeof dst->reserved);
    dst->crc = src->crc;
    dst->original = src->original;
    dst->emphasis = src->emphasis;
    dst->copyrightBit = src->copyrightBit;
    return 0;
}

int CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src)
{
    // A record copied onto itself would hand each setter its own text as the source.
    if (!dst || !src || dst == src)
        return 0;
    dst->SetPath(src->path);
    dst->SetFormatName(src->type);
    dst->SetComment(src->comment);
    dst->channels = src->channels;
    dst->bits = src->bits;
    dst->rate = src->rate;
    dst->changeMode = src->changeMode;
    dst->duration = src->duration;
    dst->fileSize = src->fileSize;
    dst->volume = src->volume;
    dst->quality = src->quality;
    memcpy(dst->options, src->options, sizeof dst->options);
    // A tag the source lacks leaves the destination's tag in place, so a reused record can still
    // carry an older one.
    if (src->id3v1) {
        if (!dst->id3v1)
            dst->id3v1 = new ID3Info;
        CopyID3Info(dst->id3v1, src->id3v1);
    }
    if (src->id3v2) {
        if (!dst->id3v2)
            dst->id3v2 = new ID3Info;
        CopyID3Info(dst->id3v2, src->id3v2);
    }
    return 0;
}
