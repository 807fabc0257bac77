// Player: the signature pass, which decodes the listed files one after
// another on a thread of its own (the one being played first).
#include "Player.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "DecoderUnit.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "InputUnit.h"
#include "LogFile.h"
#include "MediaUrl.h"
#include "Mutex.h"
#include "OutputUnit.h"
#include "PlayListItem.h"
#include "PlayListManager.h"
#include "PlayerEvent.h"
#include "Thread.h"
#include "UnitRegistry.h"

namespace {

// Handed to the pass's thread as its one argument. The record and the list are both on the heap
// and belong to SignatureEntry once the thread is created; until then SignatureStart must free
// them.
struct SignatureRecord {
    Player* player;
    std::vector<std::string>* urls;
};

}  // namespace

// Takes the thread pointer out under the lock, so a second call finds null and returns, and one
// caller alone joins and deletes the thread.
void Player::SignatureStop()
{
    Thread* thread = nullptr;
    {
        MutexLock hold(*signatureLock_);
        thread = signatureThread_;
        signatureThread_ = nullptr;
        if (!thread)
            return;
        signatureAbort_ = true;
        // The pass owns the output it waits on; clearing the pointer ends the wait.
        signatureOutput_ = nullptr;
    }
    // Joined without the lock, which the pass takes to publish its output.
    thread->Join();
    delete thread;
    // Lowered only after the join: lowered sooner, the pass could miss it and go on to its next
    // file.
    signatureAbort_ = false;
}

// Ends a running pass first, so two never share signatureOutput_ and the abort flag. The event
// must be a SignatureStartEvent, as the cast is unchecked; its list is moved out, not copied.
void Player::SignatureStart(PlayerEvent* event)
{
    SignatureStop();
    SignatureStartEvent* start = static_cast<SignatureStartEvent*>(event);
    SignatureRecord* record = new (std::nothrow) SignatureRecord{this, nullptr};
    if (!record)
        return;
    record->urls = new (std::nothrow) std::vector<std::string>(std::move(start->urls));
    MutexLock hold(*signatureLock_);
    signatureThread_ = Thread::CreateThread();
    // Any failure here means no thread took the record, so it is freed on the spot. After success
    // it must not be touched: the pass may already have deleted it.
    if (!record->urls || !signatureThread_ || !signatureThread_->Create(SignatureEntry, record)) {
        delete signatureThread_;
        signatureThread_ = nullptr;
        delete record->urls;
        delete record;
    }
}

// Ends the wait in RunSignaturePass by clearing the pointer. The output is not deleted here, since
// the pass still holds it in a local and deletes it itself.
void Player::SignatureObjectArrived()
{
    MutexLock hold(*signatureLock_);
    signatureOutput_ = nullptr;
}

void Player::SignatureEntry(void* argument)
{
    SignatureRecord* record = static_cast<SignatureRecord*>(argument);
    record->player->RunSignaturePass(record->urls);
    delete record->urls;
    delete record;
}

// Each url leaves the list before it is tried, so one that fails is passed over, not retried.
// Every way out of the loop reaches the idle event, which pairs with the busy one.
void Player::RunSignaturePass(std::vector<std::string>* urls)
{
    AcceptEvent(new (std::nothrow) PlayerEvent(kEventSignatureBusy));
    LogFile* log = context_ ? context_->log : nullptr;
    while (!urls->empty() && !signatureAbort_) {
        // Asked anew each round, so a change of item reorders what is left: with A, B, C listed
        // and C current, the order is C, A, B. Of equal urls the last is picked.
        size_t pick = 0;
        if (playlist_) {
            std::string url;
            {
                // Read under the lock that keeps the item from being freed.
                CriticalSectionLock hold(playlist_->ItemLock());
                if (PlayListItem* current = playlist_->GetCurrentItem())
                    url = current->Url();
            }
            for (size_t i = 0; i < urls->size(); ++i)
                if (!url.empty() && (*urls)[i] == url)
                    pick = i;
        }
        std::string url = (*urls)[pick];
        urls->erase(urls->begin() + static_cast<std::ptrdiff_t>(pick));
        char path[MAX_PATH];
        uint32_t length = sizeof path;
        if (PathFromUrl(url.c_str(), path, &length) != kResultOk || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            continue;
        const UnitRegistryItem* inputEntry = FindPmiEntry(url.c_str(), false);
        if (!inputEntry) {
            char text[1024];
            std::snprintf(text, sizeof text, "Cannot determine what pmi to use for %s\n", url.c_str());
            if (log)
                log->Error("%s", text);
            AcceptEvent(new (std::nothrow) TextEvent(kEventErrorText, text));
            continue;
        }
        const UnitRegistryItem* decoderEntry = FindLmcEntry(url.c_str());
        if (!decoderEntry)
            decoderEntry = FindLmcEntry("blah.mp3");
        const UnitRegistryItem* outputEntry = nullptr;
        {
            MutexLock hold(*pmoLock_);
            outputEntry = pmoRegistry_ ? pmoRegistry_->Find("signature.pmo") : nullptr;
        }
        if (!outputEntry || !decoderEntry)
            break;
        // Pipeline 0 is a number BuildPipeline skips, so these units never share one with a
        // playing item.
        PMI* input = static_cast<PMI*>(NewUnit(inputEntry, 0));
        PMO* output = static_cast<PMO*>(NewUnit(outputEntry, 0));
        LMC* decoder = static_cast<LMC*>(NewUnit(decoderEntry, 0));
        // Not wired yet, so each unit is deleted by itself; once wired, deleting the output takes
        // the other two along.
        if (signatureAbort_ || !input || !output || !decoder) {
            delete decoder;
            delete output;
            delete input;
            break;
        }
        decoder->SetPMI(input);
        decoder->SetPMO(output);
        output->SetPMI(input);
        output->SetLMC(decoder);
        DecodeInfo info;
        decoder->SetDecodeInfo(&info);
        decoder->SetEqualizerOn(false);
        int result = output->SetTo(url.c_str());
        if (result == kResultOk) {
            AcceptEvent(new (std::nothrow) TextEvent(kEventSignatureStatus, ("Generating signature for " + url).c_str()));
            {
                // Published before Resume: an arrival reported before the pointer was set would
                // clear nothing, and the wait below would then not see it.
                MutexLock hold(*signatureLock_);
                signatureOutput_ = output;
            }
            output->Resume();
            while (signatureOutput_ && !signatureAbort_)
                ::Sleep(1);
            delete output;
            AcceptEvent(new (std::nothrow) TextEvent(kEventSignatureStatus, " "));
        } else {
            delete output;  // takes the decoder and the input with it
            if (result != kResultCannotOpen && log)
                log->Error("Cannot setup the audio decode process: %d\n", result);
        }
    }
    AcceptEvent(new (std::nothrow) PlayerEvent(kEventSignatureIdle));
}
