// Player: the engine facade.
#include "PlayerEngine.h"

#include <windows.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "EncodingOutput.h"
#include "audrel.h"
#include "CdTrackInfo.h"
#include "CodePages.h"
#include "DirectSoundOutput.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "WaveOutOutput.h"
#include "MediaUrl.h"
#include "MP3ID3v1.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "PlayListItem.h"
#include "PlayListManager.h"
#include "InputUnit.h"
#include "TarArchive.h"
#include "UnitRegistration.h"
#include "WfileOutput.h"
#include "MpegDecoderUnit.h"
#include "mpeg/FrameIndex.h"
#include "mpeg/MpegDecoder.h"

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

int64_t FileLength(FILE* file)
{
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    int64_t length = _ftelli64(file);
    return _fseeki64(file, 0, SEEK_SET) == 0 ? length : -1;
}

bool ReadAt(FILE* file, int64_t offset, void* bytes, size_t count)
{
    return offset >= 0 && _fseeki64(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

// The byte our converter writes just before the ID3v1 tag (or last, without
// one); -1 when the file is too short to hold it.
int QualityByte(FILE* file, int64_t length)
{
    char tag[3] = {};
    bool tagged = length >= 129 && ReadAt(file, length - 128, tag, sizeof tag) && _strnicmp(tag, "TAG", 3) == 0;
    unsigned char quality = 0;
    if (!ReadAt(file, tagged ? length - 129 : length - 1, &quality, 1))
        return -1;
    return quality;
}

// The first frame of the stream, found by the decoder unit's own test of where
// a stream starts (any layer: the player plays Layer I too), tried at each
// sync in turn.
bool FindFirstFrame(FILE* file, int64_t length, MpegFrameHeader* first, int* firstSize)
{
    size_t want = kFrameScanBytes + 3 * kMpegMaxFrameBytes;
    size_t count = length < static_cast<int64_t>(want) ? static_cast<size_t>(length) : want;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[count ? count : 1]);
    if (!data || !ReadAt(file, 0, data.get(), count))
        return false;
    bool wholeFile = static_cast<int64_t>(count) == length;
    for (size_t start = 0; start < count && start < kFrameScanBytes;) {
        MpegStreamStart found;
        if (MpegCheckStreamStart(data.get() + start, count - start, wholeFile, &found)) {
            size_t at = start + found.firstFrame;
            *firstSize = ParseFrameHeader(data.get() + at, count - at, first);
            return *firstSize > 0;
        }
        MpegFrameHeader header = {};
        size_t skipped = count - start;
        FindFrameHeader(data.get() + start, count - start, &header, nullptr, &skipped);
        if (skipped >= count - start)
            return false;  // no sync left
        start += skipped + 1;
    }
    return false;
}

// Channels, bits and sample rate as the decoder core will deliver them.
bool OutputFormatOf(const MpegFrameHeader& header, int frameSize, MpegDecodeInfo* out)
{
    std::unique_ptr<MpegDecoder, CoreDeleter> core(MpegDecoderCreate());
    if (!core || !DecoderSetup(core.get(), &header, frameSize, 0, 0, 0, 24000))
        return false;
    GetDecodeInfo(core.get(), out);
    return out->channels > 0 && out->sampleRate > 0 && out->bitsPerValue > 0;
}

bool HasDigitAfterMp(const char* type)
{
    return std::isdigit(static_cast<unsigned char>(type[2])) != 0;
}

// Every path that fits a path buffer fits its URL: the "file://" prefix and a
// drive added to a drive-relative path come on top.
const size_t kUrlPrefix = sizeof "file://" - 1;
const size_t kUrlBuffer = PlayerEngine::kPathBuffer + kUrlPrefix + 2;

// The "file://" URL of a path; false when the path is missing or when the
// item's path would not fit a path buffer on its way back out (never cut).
bool ToUrl(const char* path, char (&url)[kUrlBuffer])
{
    uint32_t length = sizeof url;
    return path && UrlFromPath(path, url, &length) == 0 && length - kUrlPrefix <= PlayerEngine::kPathBuffer;
}

// An item's URL as a path in the caller's buffer; -1 when it does not fit.
int ToPath(const std::string& url, char* buffer)
{
    uint32_t length = PlayerEngine::kPathBuffer;
    return buffer && PathFromUrl(url.c_str(), buffer, &length) == 0 ? 0 : -1;
}

PlayListManager* ListOf(Player* player)
{
    return player ? player->GetPlayList() : nullptr;
}

// The context names the player that units report to and whose properties and
// playlist they see. Constructing a player takes that over; a list-holding
// player must not keep it from the main player.
class ContextKeeper {
public:
    explicit ContextKeeper(EngineContext* context)
        : context_(context), player_(context->currentPlayer), properties_(context->properties),
          playlist_(context->playlist)
    {
    }
    ~ContextKeeper()
    {
        if (!player_)
            return;
        context_->currentPlayer = player_;
        context_->properties = properties_;
        context_->playlist = playlist_;
    }

private:
    EngineContext* context_;
    EventTarget* player_;
    PropertyStore* properties_;
    PlayListManager* playlist_;
};

// The units this library builds, made known to the players' registries. A
// factory somebody supplied already (a test's, the application's) stays; the
// player window and the CD output come from outside the engine.
void SupplyEngineUnitFactories()
{
    struct Row {
        const char* name;
        UnitFactory factory;
    } rows[] = {
        {UnitName::kXingInputFormat, [](EngineContext* c) -> void* { return NewXingInputFormat(c); }},
        {UnitName::kCdInputFormat, [](EngineContext* c) -> void* { return NewCDInputFormat(c); }},
        {UnitName::kFileInputDevice, [](EngineContext* c) -> void* { return NewFileInputDevice(c); }},
        {UnitName::kMciOuputDevice, [](EngineContext* c) -> void* { return NewMCIOuputDevice(c); }},
        {UnitName::kWfileOutputDevice, [](EngineContext* c) -> void* { return NewWfileOutputDevice(c); }},
        {UnitName::kDSoundOuputDevice, NewDSoundOuputDevice},
    };
    for (const Row& row : rows)
        if (!GetUnitFactory(row.name))
            SetUnitFactory(row.name, row.factory);
    if (!GetUnitFactory(UnitName::kAudiosInputFormat) || !GetUnitFactory(UnitName::kAudiosFileOuputDevice))
        RegisterConverterUnits();
}

}  // namespace

PlayerEngine::PlayerEngine() : context_(CreateEngineContext())
{
    SupplyEngineUnitFactories();
    if (context_ && context_->log)
        context_->log->Error("context created\n");
}

PlayerEngine::~PlayerEngine()
{
    // The main player may already be on its way out (a failed start); then it
    // is only waited for by its own destructor.
    QuitAndDelete(mainPlayer_, "Send quit to player", false);
    mainPlayer_ = nullptr;
    QuitAndDelete(converter_, "Send quit to converter", true);
    converter_ = nullptr;
    delete context_;
}

void PlayerEngine::QuitAndDelete(Player* player, const char* line, bool whenQuitting)
{
    if (!player)
        return;
    // A player that never started has no event thread to answer; Quit knows,
    // and pumps this thread's messages while the event thread may send to them.
    if (player->IsStarted() && (whenQuitting || !player->IsQuitting())) {
        if (context_ && context_->log)
            context_->log->Error(line);
        // A loop that hangs still works on the player: it is left, not
        // deleted under it, and Kova goes on to its end.
        if (!player->Quit()) {
            if (context_ && context_->log)
                context_->log->Error("The player did not quit in time");
            return;
        }
    }
    // The visualiser belongs to the application.
    player->SetWaveDisplay(nullptr);
    delete player;
}

// --- players ------------------------------------------------------------------------

bool PlayerEngine::CreatePlayer()
{
    if (!context_)
        return false;
    Player* player = Player::GetInstance(context_);
    if (!player)
        return false;
    mainPlayer_ = player;
    player->SetName("player");
    return RegisterUnits(player, context_, true);
}

bool PlayerEngine::StartPlayer()
{
    if (!mainPlayer_ || mainPlayer_->IsQuitting())
        return false;
    // A second start would start a second player window.
    return mainPlayer_->IsStarted() || mainPlayer_->Start();
}

bool PlayerEngine::CreateConverter()
{
    if (!context_)
        return false;
    if (converter_)
        return true;
    Player* player = new (std::nothrow) Player(context_);
    if (!player)
        return false;
    converter_ = player;
    player->SetName("converter");
    player->SetConversionMode(0);
    return RegisterUnits(player, context_, false);
}

bool PlayerEngine::StartConverter()
{
    return converter_ && converter_->StartEventThread();
}

Player* PlayerEngine::CreateDumbPlayer()
{
    if (!context_)
        return nullptr;
    if (context_->log)
        context_->log->Error("begin create dumb \n");
    Player* player;
    {
        ContextKeeper keep(context_);
        player = new (std::nothrow) Player(context_);
    }
    if (!player)
        return nullptr;
    player->SetName("dumb");
    if (context_->log)
        context_->log->Error("dumb %08llX created\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(player)));
    if (PlayListManager* list = player->GetPlayList()) {
        list->SetRepeatMode(kRepeatOff);
        list->SetShuffle(false);
    }
    return player;
}

int PlayerEngine::PostEvent(Player* player, int code)
{
    if (!player)
        return kResultBadArgument;
    PlayerEvent* event = new (std::nothrow) PlayerEvent(code);
    return event ? player->AcceptEvent(event) : kResultOutOfMemory;
}

int PlayerEngine::ShowPlayer(bool show)
{
    return PostEvent(mainPlayer_, show ? kEventShowPlayer : kEventHidePlayer);
}

int PlayerEngine::SetNotifyTarget(Player* player, NotifyTarget* target)
{
    if (!player) {
        delete target;
        return kResultBadArgument;
    }
    player->SetNotifyTarget(target);
    return 0;
}

int PlayerEngine::SetConversionMode(Player* player, int mode)
{
    if (!player)
        return kResultBadArgument;
    player->SetConversionMode(mode);
    return 0;
}

int PlayerEngine::SetWaveDisplay(Player* player, CWaveDisplay* display)
{
    if (!player)
        return kResultBadArgument;
    player->SetWaveDisplay(display);
    return 0;
}

int PlayerEngine::GetPlayState(Player* player)
{
    return player ? player->GetState() : kStateStopped;
}

bool PlayerEngine::IsPlayerHidden(Player* player)
{
    return player ? player->IsHidden() : true;
}

bool PlayerEngine::IsPlayerAlive(Player* player)
{
    return player ? !player->IsQuitting() : false;
}

// --- playlists ------------------------------------------------------------------------

bool PlayerEngine::AddPlayListItem(Player* player, const char* path, const char* outputName, int start, int end,
                                   MediaFileInfo* job, uint32_t* serial, const char* shownName)
{
    PlayListManager* list = ListOf(player);
    char url[kUrlBuffer];
    if (!list || !ToUrl(path, url))
        return false;
    PlayListItem* item = new (std::nothrow) PlayListItem(url);
    if (!item)
        return false;
    item->SetOutputName(outputName ? outputName : "");
    item->SetShownName(shownName);
    item->start = start;
    item->end = end;
    item->job = job;
    if (job)
        item->jobMode = job->changeMode;
    // Held across the addition: the item cannot leave the list before its
    // serial is read.
    CriticalSectionLock hold(list->ItemLock());
    if (list->AddItem(item, true) != kResultOk) {
        delete item;
        return false;
    }
    if (serial)
        *serial = item->serial;
    return true;
}

int PlayerEngine::ClearPlayList(Player* player)
{
    PlayListManager* list = ListOf(player);
    return list ? list->RemoveAll() : kResultBadArgument;
}

int PlayerEngine::AddUrl(Player* player, const char* path, std::vector<std::string>* refused)
{
    PlayListManager* list = ListOf(player);
    char url[kUrlBuffer];
    return list && ToUrl(path, url) && list->AddUrl(url, refused) == kResultOk ? 0 : -1;
}

int PlayerEngine::WritePlayList(Player* player, const char* path)
{
    PlayListManager* list = ListOf(player);
    char url[kUrlBuffer];
    return list && ToUrl(path, url) && list->WritePlayList(url, nullptr) == kResultOk ? 0 : -1;
}

int PlayerEngine::RemoveItemsByPath(Player* player, const char* path)
{
    PlayListManager* list = ListOf(player);
    char url[kUrlBuffer];
    if (!list || !ToUrl(path, url))
        return -1;
    CriticalSectionLock hold(list->ItemLock());
    // The index stays where an item went, so neighbours of the same path go too.
    for (int32_t i = 0; PlayListItem* item = list->ItemAt(i);) {
        if (_stricmp(item->Url().c_str(), url) == 0)
            list->RemoveAt(i);
        else
            ++i;
    }
    return 0;
}

int PlayerEngine::RemoveItemBySerial(Player* player, uint32_t serial)
{
    PlayListManager* list = ListOf(player);
    if (!list || serial == 0)
        return -1;
    CriticalSectionLock hold(list->ItemLock());
    PlayListItem* item = list->FindLocked(serial);
    return item && list->RemoveItem(item) == kResultOk ? 0 : -1;
}

int PlayerEngine::SelectItemByPath(Player* player, const char* path)
{
    PlayListManager* list = ListOf(player);
    char url[kUrlBuffer];
    if (!list || !ToUrl(path, url))
        return -1;
    CriticalSectionLock hold(list->ItemLock());
    int32_t last = -1;
    for (int32_t i = 0; PlayListItem* item = list->ItemAt(i); ++i)
        if (_stricmp(item->Url().c_str(), url) == 0)
            last = i;
    // One change of the current item, not one per match.
    return last >= 0 && list->SetCurrentIndex(last) == kResultOk ? 0 : -1;
}

int PlayerEngine::GetCurrentItemPath(Player* player, char* buffer)
{
    PlayListManager* list = ListOf(player);
    if (!list)
        return -1;
    // The event thread may remove the item meanwhile: read it under the lock.
    CriticalSectionLock hold(list->ItemLock());
    PlayListItem* item = list->GetCurrentItem();
    return item ? ToPath(item->Url(), buffer) : -1;
}

int PlayerEngine::GetItemPath(Player* player, int index, char* buffer)
{
    PlayListManager* list = ListOf(player);
    if (!list)
        return -1;
    CriticalSectionLock hold(list->ItemLock());
    PlayListItem* item = list->ItemAt(index);
    return item ? ToPath(item->Url(), buffer) : -1;
}

int PlayerEngine::GetItemCount(Player* player)
{
    PlayListManager* list = ListOf(player);
    return list ? list->CountItems() : 0;
}

int PlayerEngine::GetRepeatMode(Player* player)
{
    PlayListManager* list = ListOf(player);
    return list ? list->GetRepeatMode() : kRepeatOff;
}

bool PlayerEngine::GetShuffle(Player* player)
{
    PlayListManager* list = ListOf(player);
    return list ? list->GetShuffle() : false;
}

int PlayerEngine::SetRepeatMode(Player* player, int mode)
{
    if (PlayListManager* list = ListOf(player))
        list->SetRepeatMode(mode);
    return 0;
}

int PlayerEngine::SetShuffle(Player* player, bool shuffle)
{
    if (PlayListManager* list = ListOf(player))
        list->SetShuffle(shuffle);
    return 0;
}

// --- media information ---------------------------------------------------------

int PlayerEngine::GetMediaFileInfo(const char* path, MediaFileInfo* info)
{
    if (!path || !*path || !info)
        return -1;
    info->SetPath(path);
    int result = -1;
    {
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
    int seconds = length[2] * 60 + length[1];
    info->duration = seconds;
    info->fileSize = ClampToInt(seconds * kCdBytesPerSecond);

    char title[kTextBuffer] = {}, artist[kTextBuffer] = {}, album[kTextBuffer] = {};
    if (GetCdTrackInfo(title, path, -1, artist, album, kTextBuffer) != 0)
        return 0;
    title[kTextBuffer - 1] = artist[kTextBuffer - 1] = album[kTextBuffer - 1] = '\0';
    ID3Info* tag = info->id3v1;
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
        info->id3v1->tagFlag = 1;
        ReadId3Info(path, info->id3v1);
    }
    char url[kUrlBuffer];
    if (!ToUrl(path, url))
        return -1;
    std::unique_ptr<LMC> decoder(NewXingInputFormat(context_));
    FilePtr file(std::fopen(path, "rb"));
    if (!decoder || !file)
        return -1;
    int64_t length = FileLength(file.get());
    if (length <= 0)
        return -1;

    int quality = QualityByte(file.get(), length);
    if (quality >= 1 && quality <= 9)
        info->quality = quality;

    MpegFrameHeader first = {};
    int frameSize = 0;
    MpegDecodeInfo format = {};
    if (!FindFirstFrame(file.get(), length, &first, &frameSize) || !OutputFormatOf(first, frameSize, &format))
        return -1;
    int32_t seconds = decoder->GetTotalTime(url);
    if (seconds < 0)
        return -1;
    info->duration = seconds;
    info->channels = format.channels;
    info->bits = format.bitsPerValue;
    info->rate = format.sampleRate;
    info->fileSize = ClampToInt(length);
    if (ID3Info* tag = info->id3v1) {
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
    char url[kUrlBuffer];
    if (info->tagFlag == 1 && ToUrl(path, url)) {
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
    archiveFiles_.push_back(WideFromAnsi(path));
    archiveNames_.push_back(WideFromAnsi(TarBaseName(path).c_str()));
    return 0;
}

int PlayerEngine::AddArchiveEntry(const std::wstring& path, const std::wstring& name)
{
    if (name.empty())
        return 2;
    archiveFiles_.push_back(path);
    archiveNames_.push_back(name);
    return 0;
}

int PlayerEngine::ClearArchiveFiles()
{
    archiveFiles_.clear();
    archiveNames_.clear();
    return 0;
}

bool PlayerEngine::WriteTgzArchive(const char* archive, const char* working, const TarWriteProgress& progress)
{
    archiveFailedAt_ = archiveFiles_.size();
    archiveResult_ = kTarCannotCreate;
    if (!archive || !*archive)
        return false;
    std::vector<TarSource> entries;
    for (size_t i = 0; i < archiveFiles_.size(); ++i)
        entries.push_back({archiveFiles_[i], archiveNames_[i]});
    TarArchive tar;
    tar.SetWriteProgress(progress);
    archiveResult_ = tar.WriteTgz(archive, entries, &archiveFailedAt_, working ? working : "");
    return archiveResult_ == kTarOk;
}

bool PlayerEngine::ExtractArchive(const char* archive, const char* folder, uint64_t maxBytes, bool replace,
                                  const std::function<bool()>& keepGoing)
{
    archiveRefused_ = TarRefusedList();
    archiveResult_ = kTarCannotOpen;
    if (!archive || !*archive || !folder || !*folder)
        return false;
    TarArchive tar;
    tar.SetReplaceExisting(replace);
    tar.SetKeepGoing(keepGoing);
    UnpackLimits limits;
    limits.maxBytes = maxBytes;
    archiveResult_ = tar.ExtractArchive(archive, folder, kTarTree, limits);
    archiveRefused_ = tar.RefusedMembers();
    return archiveResult_ == kTarOk;
}
