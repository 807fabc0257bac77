// The engine facade outside the program, for checks against peer tools and for
// the benchmarks:
//   info FILE              what GetMediaFileInfo fills, one key=value a line
//   tgz ARCHIVE FILE...    the files into a new tar.gz archive; prints the seconds
//                          it took (Wine's start-up is not part of it)
//   untgz ARCHIVE FOLDER   a tar.gz or ZIP archive into the folder (made when missing)
// Exits 1 with a message when the engine reports failure, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "PlayerEngine.h"
#include "audrel.h"

namespace {

const char* Text(const char* text)
{
    return text ? text : "";
}

int Info(PlayerEngine& engine, const char* path)
{
    MediaFileInfo info;
    int result = engine.GetMediaFileInfo(path, &info);
    if (result != 0) {
        std::fprintf(stderr, "cannot read media information of %s (%d)\n", path, result);
        return 1;
    }
    std::printf("type=%s\nchannels=%d\nbits=%d\nrate=%d\nsize=%d\nseconds=%d\nquality=%d\n", info.type,
                info.channels, info.bits, info.rate, info.fileSize, info.duration, info.quality);
    if (const ID3Info* tag = info.id3v1) {
        // The genre text is a name when it comes from a file's tag.
        std::printf("title=%s\nartist=%s\nalbum=%s\ngenre=%s\ncomment=%s\nyear=%d\ntrack=%d\n", Text(tag->title),
                    Text(tag->artist), Text(tag->album), Text(tag->genre), Text(tag->comment), tag->year,
                    tag->track);
        std::printf("crc=%d\noriginal=%d\nemphasis=%d\ncopyright=%d\n", tag->crc, tag->original, tag->emphasis,
                    tag->copyrightBit);
    }
    return 0;
}

int Tgz(PlayerEngine& engine, int count, char** files, const char* archive)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i)
        engine.AddArchiveFile(files[i]);
    if (!engine.WriteTgzArchive(archive)) {
        std::fprintf(stderr, "cannot write the archive %s\n", archive);
        return 1;
    }
    QueryPerformanceCounter(&end);
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return 0;
}

int Untgz(PlayerEngine& engine, const char* archive, const char* folder)
{
    bool made = CreateDirectoryA(folder, nullptr) != 0;
    if (!engine.ExtractArchive(archive, folder)) {
        if (made)
            RemoveDirectoryA(folder);
        std::fprintf(stderr, "cannot extract the archive %s into %s\n", archive, folder);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "";
    bool usable = (std::strcmp(command, "info") == 0 && argc == 3) ||
                  (std::strcmp(command, "tgz") == 0 && argc >= 4) ||
                  (std::strcmp(command, "untgz") == 0 && argc == 4);
    if (!usable) {
        std::fprintf(stderr, "usage: kova_engine_harness info FILE | tgz ARCHIVE FILE... | untgz ARCHIVE FOLDER\n");
        return 2;
    }
    PlayerEngine engine;
    if (!engine.GetContext()) {
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }
    if (std::strcmp(command, "info") == 0)
        return Info(engine, argv[2]);
    if (std::strcmp(command, "tgz") == 0)
        return Tgz(engine, argc - 3, argv + 3, argv[2]);
    return Untgz(engine, argv[2], argv[3]);
}
