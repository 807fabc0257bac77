// The main frame between the outside CD/DVD engine and its client: the
// simulated engine greets the real frame (0x41E) and answers it with
// WM_COPYDATA, and the frame hands both to the application's client.
#include "ShellFixture.h"

#include "CdEngineClient.h"
#include "EngineFixture.h"
#include "TestKovaApp.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>

namespace {

using ::testing::HasSubstr;

std::string Hex8(HWND value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(value)));
    return text;
}

TEST(FrameEngine, TheGreetingAndTheRepliesReachTheClientThroughTheFrame)
{
    EngineFixture engine;
    engine.WriteScenario("greet 0\nreply 42A@1:0:0 x~'!y~'!24~'!48~'!\nresult 42B 0\n");
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CdEngineClient client(host.frame()->GetSafeHwnd(), engine.Folder().c_str());
    KovaDiscs().Set(&client, KovaDiscs().Devices());
    theApp.Services().discs.SetEngineWindow(nullptr);

    ASSERT_EQ(client.StartCdEngine(), 0);
    ASSERT_NE(client.EngineWindow(), nullptr);
    EXPECT_EQ(theApp.Services().discs.EngineWindow(), client.EngineWindow());
    EXPECT_THAT(engine.EngineLog(), HasSubstr("start [" + Hex8(host.frame()->GetSafeHwnd()) + "] [0000041E]"));
    EXPECT_TRUE(client.Ping());

    // A query's reply comes back as WM_COPYDATA to the frame.
    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, "1:0:0");
    ASSERT_TRUE(CdCommandFinish(&block));
    client.SendEngineCommand(block);
    EXPECT_EQ(client.Query(kEngineSpeedQuery, &block), kEngineSuccess);
    client.GetEngineReply(&block);
    EXPECT_EQ(ReadReplyInt(block.text, 2, -1), 24);
    EXPECT_EQ(ReadReplyInt(block.text, 3, -1), 48);

    // A block that is not the engine's is not taken for a reply.
    std::string before = client.LastReply();
    char foreign[] = "not a reply";
    COPYDATASTRUCT data = {0x1234, sizeof foreign, foreign};
    host.frame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(client.LastReply(), before);

    client.StopEngine();
    KovaDiscs().Set(nullptr, KovaDiscs().Devices());
    theApp.Services().discs.SetEngineWindow(nullptr);
}

}  // namespace
