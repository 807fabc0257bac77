// The main player playing one MP3 file through waveOut: the process's CPU time
// against the play time, the events the player relays while it plays, and how
// many events per second its queue and loop take on top while it plays.
// Prints its figures; judges nothing.
//   player_bench FILE.mp3
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "EngineContext.h"
#include "WaveOutOutput.h"
#include "MediaUrl.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UiUnit.h"
#include "UnitRegistration.h"
#include "WfileOutput.h"
#include "MpegDecoderUnit.h"

namespace {

std::atomic<long> g_relayed{0};
std::atomic<bool> g_ended{false};
std::atomic<float> g_audioSeconds{0};
HANDLE g_flood = nullptr;

class CountingUi : public UiUnit {
public:
    explicit CountingUi(EngineContext* context) : player_(context->currentPlayer) {}
    int Init(int) override { return 0; }
    int AcceptEvent(PlayerEvent* event) override
    {
        ++g_relayed;
        if (event->code == kEventMediaInfo)
            g_audioSeconds = static_cast<MediaInfoEvent*>(event)->totalSeconds;
        if (event->code == kEventPlayListEnd)
            g_ended = true;
        if (event->code == kEventQuitUi)
            player_->AcceptEvent(new PlayerEvent(kEventUiQuitDone));
        return 0;
    }

private:
    EventTarget* player_;
};

// The last event of a flood says when the loop got to it.
class FloodEnd : public PlayerEvent {
public:
    FloodEnd() : PlayerEvent(55) {}
    ~FloodEnd() override { SetEvent(g_flood); }
};

double Seconds(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return value.QuadPart / 1e7;
}

double CpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: player_bench FILE.mp3\n");
        return 2;
    }
    SetUnitFactory("XingInputFormat", [](EngineContext* c) -> void* { return NewXingInputFormat(c); });
    SetUnitFactory("FileInputDevice", [](EngineContext* c) -> void* { return NewFileInputDevice(c); });
    SetUnitFactory("MCIOuputDevice", [](EngineContext* c) -> void* { return NewMCIOuputDevice(c); });
    SetUnitFactory("WfileOutputDevice", [](EngineContext* c) -> void* { return NewWfileOutputDevice(c); });
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    context->settings->SetString(SettingName::kDefaultDevice, "MCIOuputDevice");
    std::unique_ptr<Player> player(new Player(context.get()));
    RegisterUnits(player.get(), context.get(), true);
    UnitRegistry* ui = new UnitRegistry;
    AddUnitEntry(ui, "MainScreen", NewUnitAs<UiUnit, CountingUi>);
    player->RegisterUis(ui);
    player->GetPlayList()->SetRepeatMode(kRepeatOff);
    char url[1024];
    uint32_t length = sizeof url;
    if (UrlFromPath(argv[1], url, &length) != 0 || !player->Start()) {
        std::fprintf(stderr, "cannot start the player on %s\n", argv[1]);
        return 1;
    }
    player->GetPlayList()->AddUrl(url);

    // Plays the item to its end; CPU seconds and wall seconds.
    auto play = [&](double* wall) {
        g_ended = false;
        double before = CpuSeconds();
        DWORD start = GetTickCount();
        player->AcceptEvent(new PlayerEvent(kEventPlay));
        while (!g_ended)
            Sleep(20);
        *wall = (GetTickCount() - start) / 1000.0;
        return CpuSeconds() - before;
    };
    double playSeconds = 0;
    double cpu = play(&playSeconds);
    long relayed = g_relayed;

    // Again, with a flood of events posted while the item plays.
    g_ended = false;
    g_flood = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    player->AcceptEvent(new PlayerEvent(kEventPlay));
    Sleep(500);
    const int kFlood = 200000;
    LARGE_INTEGER frequency, from, to;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&from);
    for (int i = 0; i < kFlood - 1; ++i)
        player->AcceptEvent(new PlayerEvent(55));
    player->AcceptEvent(new FloodEnd);
    WaitForSingleObject(g_flood, INFINITE);
    QueryPerformanceCounter(&to);
    double floodSeconds = static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
    player->AcceptEvent(new PlayerEvent(kEventStop));

    // The same decode into the WAV-file output: what the device side adds.
    context->settings->SetString(SettingName::kDefaultDevice, "WfileOutputDevice");
    double fileSeconds = 0;
    double fileCpu = play(&fileSeconds);
    player->Quit();

    double audio = g_audioSeconds;
    std::printf("audio / play time         : %.1f s / %.1f s\n", audio, playSeconds);
    std::printf("CPU time (whole process)  : %.2f s = %.1f %% of one core at real time\n", cpu,
                audio > 0 ? 100.0 * cpu / audio : 0.0);
    std::printf("events relayed while play : %ld (%.1f events/s)\n", relayed, relayed / playSeconds);
    std::printf("queue while playing       : %.0f events/s (%d events from one thread)\n", kFlood / floodSeconds,
                kFlood);
    std::printf("same file to a WAV file   : CPU %.2f s in %.1f s\n", fileCpu, fileSeconds);
    CloseHandle(g_flood);
    return 0;
}
