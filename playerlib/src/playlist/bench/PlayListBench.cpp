// Playlist costs at folder size: adding items one by one (tags queued to the
// worker), loading an M3U file, shuffling, removing everything, and a started
// player relaying the report of every item added. Each step runs
// at n and 2n; a ratio near 2 shows the step is not quadratic. Prints its
// figures; judges nothing.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "MediaUrl.h"
#include "PlayListManager.h"
#include "EventInbox.h"
#include "Player.h"
#include "PlayerEvent.h"

namespace {

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

void Drain(EventInbox* inbox)
{
    PlayerEvent* event = nullptr;
    while (inbox->TakeEvent(&event, 0))
        delete event;
}

// An event the player ignores (code 55) and deletes, which says when.
class MarkerEvent : public PlayerEvent {
public:
    explicit MarkerEvent(HANDLE done) : PlayerEvent(55), done_(done) {}
    ~MarkerEvent() override { SetEvent(done_); }

private:
    HANDLE done_;
};

// From the first of n items added one by one to a started player's list until
// its event thread has relayed every report of them (each names its item,
// which the relay looks up in the list).
double Relay(EngineContext* context, int n)
{
    Player player(context);
    player.StartEventThread();
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    double t = Now();
    for (int i = 0; i < n; ++i)
        player.GetPlayList()->AddItem(new PlayListItem(("file://C|/bench/" + std::to_string(i) + ".mp3").c_str()),
                                      false);
    player.AcceptEvent(new MarkerEvent(done));
    WaitForSingleObject(done, INFINITE);
    double elapsed = Now() - t;
    CloseHandle(done);
    return elapsed;
}

std::string FileUrl(const std::string& name)
{
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string path = std::string(folder) + "\\" + name;
    char url[1024];
    uint32_t length = sizeof url;
    UrlFromPath(path.c_str(), url, &length);
    return url;
}

struct Figures {
    double add, load, shuffle, removeAll, removeEach, relay;
};

Figures Run(EngineContext* context, EventInbox* player, int n)
{
    Figures f{};
    PlayListManager manager(context);
    double t = Now();
    for (int i = 0; i < n; ++i)
        manager.AddItem(new PlayListItem(("file://C|/bench/" + std::to_string(i) + ".mp3").c_str()), true);
    f.add = Now() - t;
    manager.RemoveAll();
    Drain(player);

    std::string name = "bench" + std::to_string(n) + ".m3u";
    FILE* file = std::fopen(name.c_str(), "wb");
    for (int i = 0; i < n; ++i)
        std::fprintf(file, "music\\album %d\\track %d.mp3\r\n", i / 12, i);
    std::fclose(file);
    t = Now();
    manager.ReadPlayList(FileUrl(name).c_str(), nullptr);
    f.load = Now() - t;
    Drain(player);

    std::vector<PlayListItem*> order(3 * n);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = reinterpret_cast<PlayListItem*>((i + 1) * 8);
    std::mt19937 generator(1);
    t = Now();
    PlayListManager::Shuffle(&order, &generator);
    f.shuffle = Now() - t;

    t = Now();
    manager.RemoveAll();
    f.removeAll = Now() - t;
    Drain(player);

    std::vector<PlayListItem*> items;
    for (int i = 0; i < n; ++i)
        items.push_back(new PlayListItem(("file://C|/bench/" + std::to_string(i) + ".mp3").c_str()));
    manager.AddItems(&items, false);
    Drain(player);
    t = Now();
    while (manager.CountItems() > 0)
        manager.RemoveAt(manager.CountItems() - 1);
    f.removeEach = Now() - t;
    Drain(player);

    f.relay = Relay(context, n);
    context->currentPlayer = player;
    return f;
}

}  // namespace

int main()
{
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    EventInbox player;
    context->currentPlayer = &player;
    const int n = 10000;
    Figures one = Run(context.get(), &player, n);
    Figures two = Run(context.get(), &player, 2 * n);
    const struct {
        const char* step;
        double a, b;
    } rows[] = {
        {"add items one by one", one.add, two.add},
        {"load M3U lines", one.load, two.load},
        {"shuffle 3n items", one.shuffle, two.shuffle},
        {"RemoveAll", one.removeAll, two.removeAll},
        {"RemoveAt, last first", one.removeEach, two.removeEach},
        {"relay n ItemAdded", one.relay, two.relay},
    };
    std::printf("%-24s %12s %12s %8s\n", "step", "n=10000 ms", "n=20000 ms", "ratio");
    for (const auto& row : rows)
        std::printf("%-24s %12.2f %12.2f %8.2f\n", row.step, row.a * 1000, row.b * 1000,
                    row.a > 0 ? row.b / row.a : 0.0);
    return 0;
}
