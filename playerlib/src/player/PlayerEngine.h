// The one object through which the application and the tools drive the engine:
// it owns the context, the main player and the converter, makes list-holding
// players, forwards playlist work to a player's playlist, answers media file
// information for any path and hands tar.gz work to the theme archive class.
// Called from the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TarFormat.h"

struct EngineContext;
class CWaveDisplay;
class ID3Info;
class MediaFileInfo;
class Player;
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
    // The players the facade owns; none until they are created.
    Player* MainPlayer() const { return mainPlayer_; }
    Player* Converter() const { return converter_; }

    // --- players ---------------------------------------------------------------

    // The main player of the context ("player") with the full unit set; a
    // second call keeps the player and replaces its registries.
    bool CreatePlayer();
    // Starts the main player with its user-interface units, once; false when it
    // is quitting or its event thread cannot start.
    bool StartPlayer();
    // The converter ("converter"): the reduced unit set, conversion mode 0.
    bool CreateConverter();
    // The converter's event thread; no user-interface units.
    bool StartConverter();
    // A list-holding player ("dumb") that is never started: repeat off, shuffle
    // off, no units. The caller deletes it.
    Player* CreateDumbPlayer();

    // Posts a plain event with the code to the player; the player's result.
    int PostEvent(Player* player, int code);
    // ShowPlayer or HidePlayer to the main player.
    int ShowPlayer(bool show);
    // Both travel through the player's queue, in order with the events around
    // them. The player owns the target from now on (also when there is none:
    // then it is deleted here).
    int SetNotifyTarget(Player* player, NotifyTarget* target);
    int SetConversionMode(Player* player, int mode);
    // The visualiser the player's outputs feed, or none. It stays the caller's:
    // the engine never deletes it.
    int SetWaveDisplay(Player* player, CWaveDisplay* display);

    // None of these needs a player: none reads as stopped, hidden, not alive.
    int GetPlayState(Player* player);
    bool IsPlayerHidden(Player* player);
    bool IsPlayerAlive(Player* player);

    // --- playlists -------------------------------------------------------------
    // Paths go in as "file://" URLs and come back out as paths in buffers of
    // kPathBuffer bytes.

    enum { kPathBuffer = 260 };

    // Appends an item carrying the output name, the time range (-1 for none)
    // and the job record (borrowed; its tag mode becomes the item's job mode);
    // its tag is read in the background. False when nothing was added. The
    // item's serial, its identity while it is listed, goes to serial. A
    // shown name stands for the output's name in what the user reads.
    bool AddPlayListItem(Player* player, const char* path, const char* outputName, int start, int end,
                         MediaFileInfo* job, uint32_t* serial = nullptr, const char* shownName = nullptr);
    // Removes the one item of the serial while it is listed: 0, else -1 (other
    // items of its path stay).
    int RemoveItemBySerial(Player* player, uint32_t serial);
    int ClearPlayList(Player* player);
    // A playlist file's entries, or one item for any other file. 0 or -1.
    // The entries a list names in characters the ANSI code page cannot hold
    // are left out and go to refused (when given), in the code page's stand-in
    // form ("?" for such a character).
    int AddUrl(Player* player, const char* path, std::vector<std::string>* refused = nullptr);
    // The list in the format the extension names. 0 or -1.
    int WritePlayList(Player* player, const char* path);
    // Removes every item of the path (compared without regard to case). 0.
    int RemoveItemsByPath(Player* player, const char* path);
    // Makes the last item of the path the current one. 0, or -1 when none matches.
    int SelectItemByPath(Player* player, const char* path);
    // 0, or -1 when there is no current item (or no such item).
    int GetCurrentItemPath(Player* player, char* buffer);
    int GetItemPath(Player* player, int index, char* buffer);
    int GetItemCount(Player* player);
    int GetRepeatMode(Player* player);
    bool GetShuffle(Player* player);
    int SetRepeatMode(Player* player, int mode);
    int SetShuffle(Player* player, bool shuffle);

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
    // A file, or a folder when the name ends in "/", stored under the name
    // given ("/" between its folders); both wide, for names the ANSI code page
    // cannot hold.
    int AddArchiveEntry(const std::wstring& path, const std::wstring& name);
    int ClearArchiveFiles();
    // Every listed entry into one new tar.gz archive; true on success. After a
    // failure ArchiveResult gives its code and ArchiveFailedEntry the position
    // of the entry it came with (the list's size for the archive itself).
    // The archive is written under `working` until it is whole (see
    // TarArchive::ReserveWorkingName; one is made when it is null). The
    // progress, when given, is told as the members go in and may stop the
    // writing (ArchiveResult is then kTarStopped).
    bool WriteTgzArchive(const char* archive, const char* working = nullptr,
                         const TarWriteProgress& progress = nullptr);
    // A ZIP or tar.gz archive (told apart by its content) into the folder, a
    // tar.gz one with its folders; what it left out is in ArchiveRefused.
    // Nothing is written when its files hold more than maxBytes (ArchiveResult
    // is then 7); files of the folder with a member's name are replaced only
    // when `replace` is true. keepGoing, when given, is asked as a tar.gz
    // archive is read and may stop it part-way (ArchiveResult is then
    // kTarStopped, and nothing of it is in the folder).
    bool ExtractArchive(const char* archive, const char* folder, uint64_t maxBytes = UINT64_MAX, bool replace = true,
                        const std::function<bool()>& keepGoing = nullptr);
    const std::vector<std::wstring>& ArchiveFiles() const { return archiveFiles_; }
    int ArchiveResult() const { return archiveResult_; }
    size_t ArchiveFailedEntry() const { return archiveFailedAt_; }
    const TarRefusedList& ArchiveRefused() const { return archiveRefused_; }

private:
    int CdTrackFileInfo(const char* path, MediaFileInfo* info);
    int MpegFileInfo(const char* path, MediaFileInfo* info);
    // Quits the player when it runs, then deletes it without its visualiser.
    void QuitAndDelete(Player* player, const char* line, bool whenQuitting);

    EngineContext* context_ = nullptr;
    Player* mainPlayer_ = nullptr;
    Player* converter_ = nullptr;
    std::vector<std::wstring> archiveFiles_;
    std::vector<std::wstring> archiveNames_;
    int archiveResult_ = 0;
    size_t archiveFailedAt_ = 0;
    TarRefusedList archiveRefused_;
};
