// The player's side of an item: choosing, wiring, starting and ending its units,
// and the reports to the notify target that go with it.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "EncodingOutput.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "MediaUrl.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "OutputUnit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UnitRegistry.h"
#include "PlayListItem.h"

namespace {

const char kEncodingOutput[] = "AudiosFileOuputDevice";
const char kWaveOutOutput[] = "MCIOuputDevice";
const char kCdOutput[] = "CDOuputDevice";
const char kSelfReadingDecoder[] = "AudiosInputFormat";

// A player lock that a bare player (no context, no locks) does not have.
class HoldIfAny {
public:
    explicit HoldIfAny(Mutex* mutex) : mutex_(mutex)
    {
        if (mutex_)
            mutex_->Acquire(-1);
    }
    ~HoldIfAny()
    {
        if (mutex_)
            mutex_->Release();
    }
    HoldIfAny(const HoldIfAny&) = delete;
    HoldIfAny& operator=(const HoldIfAny&) = delete;

private:
    Mutex* mutex_;
};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
}

}  // namespace

// ---- lookups ----------------------------------------------------------------

bool Player::GetProtocol(const char* url, std::string* protocol) const
{
    if (!url)
        return false;
    const char* mark = std::strstr(url, "://");
    if (!mark)
        return false;
    if (protocol)
        protocol->assign(url, mark);
    return true;
}

bool Player::GetExtension(const char* url, std::string* extension) const
{
    if (!url)
        return false;
    HoldIfAny decoders(lmcLock_);
    HoldIfAny inputs(pmiLock_);
    std::string found;
    const char* dot = std::strrchr(url, '.');
    // A dot in a folder name is not the file's extension.
    if (dot && !std::strpbrk(dot, "/\\")) {
        found = dot + 1;
        for (char& c : found)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if ((extensionMap_ && extensionMap_->Find(found)) ||
            (playlist_ && playlist_->IsPlayListExtension(found.c_str()))) {
            if (extension)
                *extension = found;
            return true;
        }
    }
    std::string protocol;
    if (GetProtocol(url, &protocol) && protocolMap_ && protocolMap_->Find(protocol) &&
        !StartsWithNoCase(protocol, "file")) {
        if (extension)
            *extension = "MP3";
        return true;
    }
    return false;
}

bool Player::IsSupportedExtension(const char* extension) const
{
    HoldIfAny hold(lmcLock_);
    return extension && extensionMap_ && extensionMap_->Find(extension);
}

bool Player::IsSupportedProtocol(const char* protocol) const
{
    HoldIfAny hold(pmiLock_);
    return protocol && protocolMap_ && protocolMap_->Find(protocol);
}

const UnitRegistryItem* Player::FindLmcEntry(const char* url)
{
    HoldIfAny hold(lmcLock_);
    std::string extension;
    if (!extensionMap_ || !GetExtension(url, &extension))
        return nullptr;
    return extensionMap_->Find(extension);
}

const UnitRegistryItem* Player::FindPmiEntry(const char* url, bool flag)
{
    HoldIfAny hold(pmiLock_);
    if (!url || !pmiRegistry_)
        return nullptr;
    std::string tested = std::strstr(url, "://") ? url : std::string("file://") + url;
    for (int i = 0; i < pmiRegistry_->Count(); ++i) {
        const UnitRegistryItem* entry = pmiRegistry_->ItemAt(i);
        if (!entry)
            break;
        PMI* unit = static_cast<PMI*>(CreateUnit<PipelineUnit>(entry, context_));
        if (!unit)
            continue;
        bool answer = flag;
        bool accepts = unit->CanHandle(tested.c_str(), &answer);
        delete unit;
        if (accepts)
            return entry;
    }
    return nullptr;
}

// ---- building -----------------------------------------------------------------

PipelineUnit* Player::NewUnit(const UnitRegistryItem* entry, uint32_t pipeline)
{
    PipelineUnit* unit = CreateUnit<PipelineUnit>(entry, context_);
    if (unit) {
        unit->SetEventTarget(this, pipeline);
        unit->SetPropertyInterface(&properties_);
    }
    return unit;
}

const UnitRegistryItem* Player::ChooseOutput() const
{
    HoldIfAny hold(pmoLock_);
    if (!pmoRegistry_)
        return nullptr;
    const UnitRegistryItem* entry = nullptr;
    char device[256] = "";
    uint32_t size = sizeof device;
    if (context_ && context_->settings &&
        context_->settings->GetString(SettingName::kDefaultDevice, device, &size) == kResultOk)
        entry = pmoRegistry_->Find(device);
    bool interactive = conversionMode_ == -1;
    // A playing item has no output file of its own: the encoding output would
    // write over the item's source.
    if (interactive && entry && entry->Name() == kEncodingOutput)
        entry = nullptr;
    if (entry)
        return entry;
    if (!interactive)
        return pmoRegistry_->ItemAt(0);
    if ((entry = pmoRegistry_->Find(kWaveOutOutput)))
        return entry;
    for (int i = 0; i < pmoRegistry_->Count(); ++i) {
        entry = pmoRegistry_->ItemAt(i);
        if (entry && entry->Name() != kEncodingOutput && entry->Name() != kCdOutput)
            return entry;
    }
    return nullptr;
}

void Player::ReportNoUnit(const char* format, const char* url)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, url);
    if (context_ && context_->log)
        context_->log->Error("%s", text);
    AcceptEvent(new (std::nothrow) TextEvent(kEventErrorText, text));
}

Player::BuildResult Player::BuildPipeline(const ItemCopy& item)
{
    DeleteCurrentOutput();
    // The registries stay as they are while units are chosen from them.
    HoldIfAny decoders(lmcLock_);
    HoldIfAny inputs(pmiLock_);
    HoldIfAny outputs(pmoLock_);
    uint32_t pipeline = ++lastPipeline_;
    if (pipeline == 0)
        pipeline = ++lastPipeline_;
    const char* url = item.url.c_str();

    const UnitRegistryItem* decoderEntry = FindLmcEntry(url);
    if (!decoderEntry)
        decoderEntry = FindLmcEntry("demo.mp3");
    if (!decoderEntry) {
        ReportNoUnit("No decoder for %s\n", url);
        return BuildResult::NotBuilt;
    }

    PMI* input = nullptr;
    PMO* output = nullptr;
    LMC* decoder = nullptr;
    if (decoderEntry->Name() != kSelfReadingDecoder) {
        const UnitRegistryItem* inputEntry = FindPmiEntry(url, false);
        if (!inputEntry) {
            ReportNoUnit("No input for %s\n", url);
            return BuildResult::NotBuilt;
        }
        std::string extension;
        const UnitRegistryItem* cdEntry = pmoRegistry_ ? pmoRegistry_->Find(kCdOutput) : nullptr;
        if (cdEntry && GetExtension(url, &extension) && StartsWithNoCase(extension, "CDA")) {
            // The CD output plays the track through the drive by itself.
            output = static_cast<PMO*>(NewUnit(cdEntry, pipeline));
            if (!output)
                return BuildResult::NotBuilt;
            char path[MAX_PATH] = "";
            uint32_t length = sizeof path;
            if (PathFromUrl(url, path, &length) == kResultOk && std::strlen(path) >= 2) {
                path[2] = '\0';
                if (context_ && context_->settings)
                    context_->settings->SetString(SettingName::kCdrom, path);
            }
        } else {
            input = static_cast<PMI*>(NewUnit(inputEntry, pipeline));
            if (!input)
                return BuildResult::NotBuilt;
        }
    }

    if (!output) {
        const UnitRegistryItem* outputEntry = ChooseOutput();
        output = outputEntry ? static_cast<PMO*>(NewUnit(outputEntry, pipeline)) : nullptr;
        decoder = output ? static_cast<LMC*>(NewUnit(decoderEntry, pipeline)) : nullptr;
        if (!output || !decoder) {
            delete decoder;
            delete output;
            delete input;
            ReportNoUnit("No output for %s\n", url);
            return BuildResult::NotBuilt;
        }
        decoder->SetPMI(input);
        decoder->SetPMO(output);
        output->SetPMI(input);
        output->SetLMC(decoder);
        decoder->SetEqualizerData(equalizerGains_, preamp_);
        decoder->SetEqualizerOn(equalizerOn_);
    }

    currentDecoder_ = decoder;
    if (decoder) {
        decoder->SetOutputName(item.outputName.empty() ? url : item.outputName.c_str());
        decoder->SetShownOutputName(item.shownName.c_str());
        decoder->SetStartTime(static_cast<float>(item.start));
        decoder->SetEndTime(static_cast<float>(item.end));
        output->SetJob(item.job);
    }
    if (AudiosFileOuputDevice* encoder = dynamic_cast<AudiosFileOuputDevice*>(output))
        encoder->SetJobs(jobs_);

    int result = output->SetTo(url);
    if (result != kResultOk && result != kResultCannotOpen && context_ && context_->log)
        context_->log->Error("Unable to decode file!");
    if (conversionMode_ != -1)
        ShowCounterTexts(decoder);
    if (result != kResultOk) {
        currentDecoder_ = nullptr;
        delete output;  // the decoder and the input go with it
        return BuildResult::OpenFailed;
    }
    currentOutput_ = output;
    currentPipeline_ = pipeline;
    itemRead_ = false;
    return BuildResult::Built;
}

void Player::ShowCounterTexts(LMC* decoder)
{
    if (!notifyTarget_ || !playlist_)
        return;
    char counter[64];
    std::snprintf(counter, sizeof counter, "(%d/%d)", playlist_->GetCurrentIndex() + 1, playlist_->CountItems());
    if (notifyTarget_->counter)
        SetWindowTextA(notifyTarget_->counter, counter);
    if (!decoder)
        return;
    if (notifyTarget_->inputName)
        SetWindowTextA(notifyTarget_->inputName, decoder->InputName());
    if (notifyTarget_->outputName)
        SetWindowTextA(notifyTarget_->outputName, decoder->ShownOutputName());
}

void Player::DeleteCurrentOutput()
{
    if (currentOutput_) {
        currentOutput_->Pause();
        delete currentOutput_;
    }
    currentOutput_ = nullptr;
    currentDecoder_ = nullptr;
    currentPipeline_ = 0;
}

void Player::SendToOwner(unsigned message, uintptr_t wParam, bool post)
{
    if (!notifyTarget_ || !notifyTarget_->owner)
        return;
    if (post)
        PostMessageA(notifyTarget_->owner, message, wParam, 0);
    else
        SendMessageA(notifyTarget_->owner, message, wParam, 0);
}

// ---- handlers ---------------------------------------------------------------

void Player::OnPlay(bool paused)
{
    PublishInContext();
    if (state_ == kStatePlaying) {
        if (!paused)
            return;
        DeleteCurrentOutput();
        if (SetState(kStateStopped))
            RelayNew(new (std::nothrow) PlayerEvent(kEventStopped));
    }
    while (!currentOutput_) {
        if (!playlist_)
            return;
        ItemCopy item;
        {
            CriticalSectionLock hold(playlist_->ItemLock());
            PlayListItem* current = playlist_->GetCurrentItem();
            if (!current)
                return;
            item.url = current->Url();
            item.outputName = current->OutputName();
            item.shownName = current->ShownName();
            item.start = current->start;
            item.end = current->end;
            item.job = current->job;
        }
        // An item no unit could be made for is passed over like one that would
        // not open: stopping here would leave a converter's batch undone for ever.
        if (BuildPipeline(item) != BuildResult::Built && !SkipUnopenedItem())
            return;
    }
    openFailures_ = 0;
    if (!paused) {
        currentOutput_->Resume();
        if (SetState(kStatePlaying))
            RelayNew(new (std::nothrow) PlayerEvent(kEventPlaying));
        if (conversionMode_ == -1)
            SendToOwner(kNotifyItemStarted, static_cast<uintptr_t>(playlist_->GetCurrentIndex()), false);
    } else {
        // Opening a CD track sets the drive playing: a paused start pauses it.
        currentOutput_->Pause();
        if (SetState(kStatePaused)) {
            RelayNew(new (std::nothrow) PlayerEvent(kEventPlaying));
            RelayNew(new (std::nothrow) PlayerEvent(kEventPaused));
        }
    }
}

// An item whose pipeline could not be opened is reported once (its unit has
// already told the user why) and passed over. False when the list ended: at
// its end, or when no item of it opened, so that a list never goes round for ever.
bool Player::SkipUnopenedItem()
{
    uint32_t serial = 0;
    PlayListItem* current = playlist_->GetCurrentItem(&serial);
    AcceptEvent(new (std::nothrow) ItemEvent(kEventItemOpenFailed, current, serial, playlist_));
    batchFailed_ = true;
    ++openFailures_;
    if (openFailures_ >= playlist_->CountItems() || !playlist_->HasNext()) {
        openFailures_ = 0;
        NotifyListDone();
        RelayNew(new (std::nothrow) PlayerEvent(kEventPlayListEnd));
        return false;
    }
    playlist_->Next(true);
    return true;
}

void Player::OnStop()
{
    if (currentOutput_)
        DeleteCurrentOutput();
    if (SetState(kStateStopped))
        RelayNew(new (std::nothrow) PlayerEvent(kEventStopped));
    if (conversionMode_ == -1)
        SendToOwner(kNotifyStopped, 0, true);
}

// A conversion stopped before its end (a cancel or an error) leaves no file
// that looks finished: the item being written and an unfinished merge are
// removed, the items finished before stay. A new batch also starts here, so it
// never inherits the old batch's merge writer.
void Player::AbandonConversion()
{
    if (conversionMode_ == -1)
        return;
    if (currentOutput_) {
        currentOutput_->Pause();
        if (AudiosFileOuputDevice* encoder = dynamic_cast<AudiosFileOuputDevice*>(currentOutput_))
            encoder->Abandon();
    }
    DiscardMerge(jobs_);
}

void Player::OnStopAndRelease()
{
    AbandonConversion();
    if (currentOutput_) {
        currentOutput_->Pause();
        DeleteCurrentOutput();
    }
    if (SetState(kStateStopped))
        RelayNew(new (std::nothrow) PlayerEvent(kEventStopped));
}

// Stop and start run here, not through the queue: a TrackEnd the old item
// queued meanwhile then finds its pipeline gone and is dropped, instead of
// skipping the item this starts.
void Player::OnNext(bool previous)
{
    if (!playlist_)
        return;
    int32_t before = state_;
    if (before != kStateStopped)
        OnStop();
    if (previous)
        playlist_->Previous(true);
    else
        playlist_->Next(true);
    if (before != kStateStopped)
        OnPlay(before == kStatePaused);
}

void Player::OnTrackEnd(bool error)
{
    if (!playlist_)
        return;
    // The ended item by its serial: by the time it is removed, another thread
    // may have freed it and listed a new item at its address.
    uint32_t ended = 0;
    int32_t jobMode = 0;
    PlayListItem* endedItem = nullptr;
    {
        CriticalSectionLock hold(playlist_->ItemLock());
        if (PlayListItem* current = playlist_->GetCurrentItem(&ended)) {
            jobMode = current->jobMode;
            endedItem = current;
        }
    }
    if (SetState(kStateStopped))
        RelayNew(new (std::nothrow) PlayerEvent(kEventStopped));
    RelayNew(new (std::nothrow) PlayerEvent(kEventTrackEnd));

    if (error) {
        // A unit of the item's pipeline failed before its decoder read the
        // item (no MediaInfo came; an application's cancel comes after the
        // pipeline went): the item cannot be read, as one whose input would
        // not open, and is reported so (relayed only while it is listed).
        if (currentOutput_ && !itemRead_ && endedItem)
            AcceptEvent(new (std::nothrow) ItemEvent(kEventItemOpenFailed, endedItem, ended, playlist_));
        batchFailed_ = true;
        AbandonConversion();
        // Stopped here rather than through the queue: a Stop posted now would
        // land after whatever the caller queued next (a new batch's Play).
        OnStop();
        NotifyListDone();
        RelayNew(new (std::nothrow) PlayerEvent(kEventPlayListEnd));
        return;
    }

    DeleteCurrentOutput();
    if (notifyTarget_) {
        SendToOwner(kNotifyItemEnded, static_cast<uintptr_t>(playlist_->GetCurrentIndex()), false);
        if (notifyTarget_ && notifyTarget_->progressBar) {
            LRESULT top = SendMessageA(notifyTarget_->progressBar, PBM_GETRANGE, FALSE, 0);
            SendMessageA(notifyTarget_->progressBar, PBM_SETPOS, static_cast<WPARAM>(top), 0);
        }
    }
    // A finished job leaves the list only once the list has moved on from it:
    // taking it out first leaves the index on the item after it, which Next
    // would then pass over, unconverted.
    bool more = playlist_->HasNext();
    if (more)
        playlist_->Next(false);
    if (ended && jobMode == 1) {
        CriticalSectionLock hold(playlist_->ItemLock());
        if (PlayListItem* item = playlist_->FindLocked(ended))
            playlist_->RemoveItem(item);
        more = more && playlist_->GetCurrentItem() != nullptr;
    }
    if (!more) {
        NotifyListDone();
        RelayNew(new (std::nothrow) PlayerEvent(kEventPlayListEnd));
        return;
    }
    // Started here: a Stop the user posted behind this TrackEnd then stops the
    // next item instead of being overtaken by a queued Play.
    OnPlay(state_ == kStatePaused);
}

void Player::NotifyListDone()
{
    if (conversionMode_ == -1) {
        if (playlist_)
            playlist_->SetCurrentIndex(0);
        SendToOwner(kNotifyStopped, 0, true);
        return;
    }
    if (!notifyTarget_)
        return;
    SendToOwner(kNotifyStopped, 0, false);
    // The page that follows the batch tells a finished batch from one that
    // ended in a failure: only the first is a file to keep.
    SendToOwner(kNotifyBatchDone, batchFailed_ ? kBatchFailed : kBatchFinished, false);
    batchFailed_ = false;
    delete notifyTarget_;
    notifyTarget_ = nullptr;
}
