// The one object through which the application and the tools drive the engine:
// it owns the context, the main player and the converter, makes list-holding
// players, forwards playlist work to a player's playlist, answers media file
// information for any path and hands tar.gz work to the theme archive class.
// Called from the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EngineContext;
class CWaveDisplay;
class ID3Info;
class MediaFileInfo;
class Player;
class Semaphore;
struct NotifyTarget;

class PlayerEngine {
public:
    PlayerEngine();
    // Tells the main player and then the converter to quit, waits for each, and
    // deletes them, the log, the settings and the context.
    ~PlayerEngine();
    PlayerEngine(const PlayerEngine&) = delete;
    PlayerEngine& operator=(const PlayerEngine&) = delete;

    EngineContext* GetContext() const { return context_; }

    // --- media information -----------------------------------------------------

    // Fills the record for any path: what the conversion class knows, then for
    // MPEG audio the decoder's facts, the ID3v1 tag, the quality byte and the
    // first frame's flags, and for a CD track file its length and titles.
    // 0, or -1 (or the conversion class's result for its own types).
    int GetMediaFileInfo(const char* path, MediaFileInfo* info);
    // The file's ID3v1 tag into the record when its tag flag is 1; every text of
    // the record is replaced (emptied when the tag has none). 0.
    int ReadId3Info(const char* path, ID3Info* info);

    // The 148 ID3v1 genre names by number, followed by a null entry.
    static const char* const* GetGenreNames();
    static int GetGenreCount();

    // --- tar.gz archives -------------------------------------------------------

    int AddArchiveFile(const char* path);
    int ClearArchiveFiles();
    // Every listed file into one new tar.gz archive; true on success.
    bool WriteTgzArchive(const char* archive);
    // A ZIP or tar.gz archive (told apart by its content) into the folder.
    bool ExtractArchive(const char* archive, const char* folder);
    const std::vector<std::string>& ArchiveFiles() const { return archiveFiles_; }

private:
    int CdTrackFileInfo(const char* path, MediaFileInfo* info);
    int MpegFileInfo(const char* path, MediaFileInfo* info);

    EngineContext* context_ = nullptr;
    Player* mainPlayer_ = nullptr;
    Player* converter_ = nullptr;
    Semaphore* quitSemaphore_ = nullptr;
    std::vector<std::string> archiveFiles_;
};
