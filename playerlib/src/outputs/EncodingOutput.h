// The converter's output: writes the decoded PCM into a file through the
// conversion class (MP3 through its encoder, other types through its writer).
#pragma once

#include <cstdint>
#include <string>

#include "Mutex.h"
#include "OutputUnit.h"

class CAudrel;
class Thread;

// What a converter keeps across the items of a batch: its mode (1 = merge the
// items into one file) and the writer that a merge hands from one item's
// output to the next.
struct ConversionJobs {
    int32_t mode = 0;
    CAudrel* mergeWriter = nullptr;
    std::string mergePath;  // the file the merge writer writes
    int32_t mergeKind = 0;  // 1: MP3 through the encoder
};

// Closes a merge that an error or a cancel left unfinished and removes its
// file: the next batch starts with no writer, and no half merge is left
// looking like a finished one.
void DiscardMerge(ConversionJobs* jobs);

class AudiosFileOuputDevice : public PMO {
public:
    explicit AudiosFileOuputDevice(EngineContext* context);
    ~AudiosFileOuputDevice() override;

    void Pause() override;
    void Resume() override;
    void Clear() override;
    int Init(const OutputFormat* format) override;
    int GetVolume(int32_t* left, int32_t* right) override;
    int SetVolume(int32_t left, int32_t right) override;
    int PauseDevice(bool paused) override;

    // Closes the file; safe to call more than once (only the first closes).
    int Finish();
    int FinishUnlessMerging();
    // A cancelled or failed item: closes the writer and removes the file it
    // was writing (the merge file too), so nothing half written is left.
    void Abandon();

    void SetJobs(ConversionJobs* jobs) { jobs_ = jobs; }
    const char* OutputPath() const { return path_.c_str(); }
    bool IsMp3Output() const { return kind_ == 1; }

    // The name a conversion of `source` into `target` writes: the target, or,
    // when it names the source itself, a new name with the target's extension.
    static std::string OutputNameFor(const char* source, const char* target);
    static bool IsMp3Name(const std::string& path);

private:
    static void WorkerEntry(void* self);
    void WorkerThread();
    int InitWriter(const OutputFormat* format, bool reused);
    int InitEncoder(const OutputFormat* format, bool reused);
    void UpdateTime();
    void EndOfTrack();
    void NoteReason();
    // The item's merge position counts only in merge mode.
    bool Merging() const;

    int32_t mergeIndex_ = -1;
    int32_t kind_ = 0;
    std::string path_;
    std::string shown_;  // path_ as the user reads it
    uint32_t sampleRate_ = 0;
    uint32_t blockSize_ = 0;
    bool initialised_ = false;
    uint64_t bytesWritten_ = 0;
    uint32_t frameBytes_ = 0;
    int32_t lastSecond_ = -1000;
    CAudrel* writer_ = nullptr;
    // Keeps Finish (the player's thread, on stop) off a block being written.
    // Taken for every block: a critical section costs no trip to the server
    // under Wine, where the unit's kernel mutex costs two.
    CriticalSection writerLock_;
    ConversionJobs* jobs_ = nullptr;
    int32_t inputBits_ = 16;
    int32_t blocksSinceWake_ = 0;  // of the item being written
    std::string reason_;  // why the writer failed, as " (...)", or empty
    bool created_ = false;  // the file at path_ is this item's (or its merge's) output
};

PMO* NewAudiosFileOuputDevice(EngineContext* context);

// Puts the converter's decoder and output into the unit table.
bool RegisterConverterUnits();
