// Player tests: the recording unit, the target window and the fixture.
#include "PlayerTestKit.h"

#include <algorithm>

#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "UnitRegistry.h"
#include "PlayListItem.h"
#include "Pump.h"

namespace playertest {

// Lets a test drive a player and read back what it reported. The recording units, on the player's
// event thread, and the window procedure, on the test thread, write into the Record that g_record
// points at, and the fixture's readers copy from it under the same lock. SetUp must set g_record
// before a unit writes. The fixture waits by serving messages, because a player that sends one to
// this thread stands still until it is handled.
Record* g_record = nullptr;
HANDLE g_gate = nullptr;

namespace {

// An event the player ignores (code 55) and deletes, which says when.
class MarkerEvent : public PlayerEvent {
public:
    explicit MarkerEvent(HANDLE done) : PlayerEvent(55), done_(done) {}
    // Signals from the destructor because deletion is all that happens to an ignored code. The
    // handle is borrowed and stays open for the waiter.
    ~MarkerEvent() override { SetEvent(done_); }

private:
    HANDLE done_;
};

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool wanted = message == kNotifyItemStarted || message == kNotifyItemEnded || message == kNotifyStopped ||
                  message == kNotifyBatchDone || message == 0x4D0 || message == 0x4D1 ||
                  (message == WM_COMMAND && wParam == 32861);
    if (wanted && g_record) {
        MutexLock hold(g_record->lock);
        // A Message has room for one value, so 0x4D1 keeps its lParam: wParam 1 with lParam 7 is
        // stored as {0x4D1, 7}.
        g_record->messages.push_back({message, message == 0x4D1 ? static_cast<WPARAM>(lParam) : wParam});
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PumpMessages()
{
    MSG message;
    // The null window covers every window of the calling thread. The call also delivers messages
    // sent from other threads, and returns at once when nothing is queued.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

}  // namespace

void Note(std::vector<std::string> Record::*list, const std::string& text)
{
    MutexLock hold(g_record->lock);
    (g_record->*list).push_back(text);
}

int RecordingUi::AcceptEvent(PlayerEvent* event)
{
    {
        // Held for this block only: the test thread checks its conditions under the same lock, so
        // keeping it through the gate below would stall the test as long as the gate stays shut.
        MutexLock hold(g_record->lock);
        g_record->uiCodes.push_back(event->code);
        if (event->code == kEventMediaInfo) {
            MediaInfoEvent* info = static_cast<MediaInfoEvent*>(event);
            g_record->seen.push_back("item " + std::to_string(info->itemNumber) + "/" +
                                     std::to_string(info->itemCount));
        }
    }
    // The limit frees the event thread after 10 seconds when a test never signals the gate.
    if (event->code == kEventStatusText && g_gate)
        WaitForSingleObject(g_gate, 10000);
    if (event->code == kEventQuitUi)
        player_->AcceptEvent(new PlayerEvent(kEventUiQuitDone));
    return 0;
}

void* NewRecordingUi(EngineContext* context)
{
    return NewUnitAs<UiUnit, RecordingUi>(context);
}

HWND NewRecordingWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KovaPlayerTestTarget";
        RegisterClassA(&windowClass);
        registered = true;
    }
    return CreateWindowA("KovaPlayerTestTarget", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

void PlayerFixture::SetUp()
{
    g_record = &record;
    context.reset(CreateEngineContext());
    window = NewRecordingWindow();
}

void PlayerFixture::TearDown()
{
    // The players go first: on their way out they can still write to the window and the record.
    players.clear();
    DestroyWindow(window);
    g_record = nullptr;
}

void PlayerFixture::AttachTarget(Player* player, HWND owner)
{
    NotifyTarget* target = new NotifyTarget;
    target->owner = owner ? owner : window;
    player->SetNotifyTarget(target);
}

void PlayerFixture::RecordUi(Player* player, int units)
{
    UnitRegistry* ui = new UnitRegistry;
    for (int i = 0; i < units; ++i)
        AddUnitEntry(ui, "MainScreen", NewRecordingUi);
    player->RegisterUis(ui);
}

void PlayerFixture::Add(Player* player, const std::vector<std::string>& urls)
{
    for (const std::string& url : urls)
        player->GetPlayList()->AddItem(new PlayListItem(url.c_str()), false);
}

bool PlayerFixture::WaitFor(const std::function<bool()>& condition, DWORD limitMs)
{
    // The lock is taken anew for each check, so the recorders can write in between. The condition
    // reads record's fields directly; UiCodes() and the like would take the lock a second time.
    return PumpUntil(
               [&] {
                   MutexLock hold(record.lock);
                   return condition();
               },
               limitMs) != FALSE;
}

void PlayerFixture::Settle(Player* player)
{
    // A marker travels the queue twice: the second round also covers what the
    // handlers of the first posted.
    for (int round = 0; round < 2; ++round) {
        // Manual reset, so that the wait inside the pump does not use up the signal: the zero-time
        // check below must still find it set.
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        player->AcceptEvent(new MarkerEvent(done));
        PumpUntilSignalled(done, 30000);
        EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);
        CloseHandle(done);
    }
    // What the handlers posted to our windows is in our queue by now.
    PumpMessages();
}

void PlayerFixture::ForgetPlayers()
{
    // Each event thread is joined by now, so all it posted is in our queue.
    players.clear();
    PumpMessages();
    // Taken only after the pump, since RecordingProc locks the record on this same thread.
    // lastGain and lastEqualizerOn keep their values.
    MutexLock hold(record.lock);
    record.uiCodes.clear();
    record.messages.clear();
    record.outputs.clear();
    record.seen.clear();
}

std::vector<Message> PlayerFixture::Messages()
{
    MutexLock hold(record.lock);
    return record.messages;
}

std::vector<int> PlayerFixture::UiCodes()
{
    MutexLock hold(record.lock);
    return record.uiCodes;
}

std::vector<int> PlayerFixture::PlayCodes()
{
    // Filters a copy in order, so the record itself still holds the playlist's codes for CountUi.
    std::vector<int> codes = UiCodes();
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [](int code) {
                                   return code == kEventItemAdded || code == kEventItemsRemoved ||
                                          code == kEventCurrentItemChanged || code == kEventItemsAdded ||
                                          code == kEventMetaDataUpdated;
                               }),
                codes.end());
    return codes;
}

int PlayerFixture::CountUi(int code)
{
    std::vector<int> codes = UiCodes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

size_t PlayerFixture::CountMessages(UINT message)
{
    std::vector<Message> all = Messages();
    return std::count_if(all.begin(), all.end(), [&](const Message& m) { return m.first == message; });
}

}  // namespace playertest
