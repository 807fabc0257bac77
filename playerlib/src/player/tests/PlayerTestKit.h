// What the player tests share: a user-interface unit and a notify-target window
// that record what a player tells them, and a fixture that waits for a player
// while serving this thread's messages (the player sends some of them).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineContext.h"
#include "Mutex.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "UiUnit.h"

namespace playertest {

typedef std::pair<UINT, WPARAM> Message;

// What the units and the window saw, shared with the test thread.
struct Record {
    Mutex lock;
    std::vector<int> uiCodes;
    std::vector<Message> messages;     // 0x4D1 records its lParam
    std::vector<std::string> outputs;  // "<output name> <url>" per output opened
    std::vector<std::string> seen;     // "item n/m" per MediaInfo
    float lastGain = 0;
    bool lastEqualizerOn = false;
};
extern Record* g_record;
// While set, the recording unit holds the event thread inside its relay of a
// StatusText until the event is signalled.
extern HANDLE g_gate;

void Note(std::vector<std::string> Record::*list, const std::string& text);

// Records every relayed code; answers QuitUi the way the player window does.
class RecordingUi : public UiUnit {
public:
    explicit RecordingUi(EngineContext* context) : player_(context->currentPlayer) {}
    int Init(int) override { return 0; }
    int AcceptEvent(PlayerEvent* event) override;

private:
    EventTarget* player_;
};

void* NewRecordingUi(EngineContext* context);

// A window whose procedure records the player's messages.
HWND NewRecordingWindow();

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The player takes the target: owner = this fixture's window.
    void AttachTarget(Player* player, HWND owner = nullptr);
    // A recording unit as the player's only user-interface unit.
    static void RecordUi(Player* player, int units = 1);
    static void Add(Player* player, const std::vector<std::string>& urls);
    static void Post(Player* player, int code) { player->AcceptEvent(new PlayerEvent(code)); }

    // Serves this thread's messages until the condition holds (checked under
    // the record's lock) or the time runs out.
    bool WaitFor(const std::function<bool()>& condition, DWORD limitMs = 30000);
    // Lets every event posted so far be handled, and what those handlers posted.
    void Settle(Player* player);

    // Deletes the players, serves what they posted to this thread's windows on
    // their way out (a quitting player reports its stop), then forgets all that
    // was recorded: a case after this one counts only its own.
    void ForgetPlayers();

    std::vector<Message> Messages();
    std::vector<int> UiCodes();
    // The relayed codes without the playlist's own reports.
    std::vector<int> PlayCodes();
    int CountUi(int code);
    size_t CountMessages(UINT message);

    Record record;
    std::unique_ptr<EngineContext> context;
    HWND window = nullptr;
    std::vector<std::unique_ptr<Player>> players;
};

}  // namespace playertest
