// The CD output: plays an audio CD track (a ".cda" item) on the drive itself
// through MCI, so no PCM passes through the engine. It reads the table of
// contents once, sends the disc identifiers, and a worker polls the drive every
// 10 ms for the play time and the end of the track.
#pragma once

#include <cstdint>
#include <string>

#include "CdInfo.h"
#include "OutputUnit.h"

class Mutex;
class MixerVolume;
class TitleLookup;

// Serialises every MCI exchange of the CD outputs of the process. Nothing shows
// a message box or waits on anything but the drive while it is held.
Mutex& CdOutputMutex();

class CDOuputDevice : public PMO {
public:
    explicit CDOuputDevice(EngineContext* context);
    ~CDOuputDevice() override;

    void Pause() override;
    void Resume() override;
    // Opens the drive named by `CDROM` and reads the disc; a non-null argument
    // asks for error reports. 0, 4001 (setting or drive unusable) or 71 (no disc).
    int Init(const OutputFormat* reportErrors) override;
    int GetVolume(int32_t* left, int32_t* right) override;
    int SetVolume(int32_t left, int32_t right) override;
    int PauseDevice(bool paused) override;
    // Seconds into the track.
    int ChangePosition(int32_t seconds) override;
    // Plays the track the item names: 0, 68 (the drive or disc cannot be used)
    // or 69 (no track number from 1 to 100 in the item's file name).
    int SetTo(const char* url) override;

    virtual CdInfo* GetCdInfo();
    virtual uint32_t GetCddbId();
    virtual const char* GetCdIndexId();

    enum { kResultDriveUnusable = 4001, kResultNoDisc = 71, kResultCannotOpenCd = 68, kResultBadTrack = 69 };

private:
    static void WorkerThread(void* self);
    void Work();
    bool OpenPollingAlias();
    // One poll of the drive; sets ended_ when the track is over.
    void Update();
    bool TitleReady(std::string* title);
    void PostMediaInfo(int32_t seconds, const std::string& title);
    bool ReadDrive(char* drive, uint32_t size);

    volatile bool playing_ = false;
    std::string commandAlias_;  // empty until the drive has been opened
    std::string pollingAlias_;  // empty until the worker has opened it
    int32_t track_ = -1;
    bool informationSent_ = false;
    int32_t secondPosted_ = -1;  // MediaTime goes out when the second changes, not every poll
    volatile bool ended_ = false;
    uint32_t cddbId_ = 0;
    std::string cdIndexId_;
    CdInfo disc_;
    MixerVolume* mixer_ = nullptr;
    void* mainWindow_ = nullptr;
    bool devicePaused_ = false;          // Pause without Resume since
    volatile bool stoppedByUs_ = false;  // PauseDevice stopped the drive
    TitleLookup* lookup_ = nullptr;
};

void* NewCDOuputDevice(EngineContext* context);
// Makes the unit known to the players (its factory in the unit table).
bool RegisterCDOuputDevice();
