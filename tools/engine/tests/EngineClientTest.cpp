// The engine client against the simulated engine: starting it, the command
// texts it hands over and the replies it keeps.
#include <gmock/gmock.h>

#include <string>

#include "CdEngineClient.h"
#include "EngineFixture.h"
#include "TestEnv.h"

using kova::testing::ClearMessageBoxes;
using kova::testing::MessageBoxes;
using testing::HasSubstr;

namespace {

// A clock that jumps two seconds at every reading: a wait for the greeting
// gives up at once, whatever the engine does.
DWORD g_fakeNow = 0;
// Each reading adds 2000, so the default greetingMs of 5000 is passed three readings after the
// first without real time going by. The count is not reset between tests.
DWORD FastClock()
{
    return g_fakeNow += 2000;
}

std::string g_execLine;
UINT g_execAnswer = 31;
// Starts nothing and only records the line, so no engine can greet after it; the answer is
// whatever the case put in g_execAnswer.
UINT FakeWinExec(const char* line, UINT)
{
    g_execLine = line;
    return g_execAnswer;
}

// Without a box this gives an empty string, so a text check fails with a readable message instead
// of reading the back of an empty list.
std::string LastBox()
{
    auto boxes = MessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
}

// Eight digits with leading zeros, as the handle stands on the engine's command line. The cast
// keeps the low 32 bits, which are all that a window handle uses on 64-bit Windows.
std::string Hex8(const void* value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(value)));
    return text;
}

}  // namespace

TEST(EngineStart, StartsOneCopyWithTheQuotedProgramPathAndGreets)
{
    EngineFixture engine;
    engine.MakeClient();
    ClearMessageBoxes();
    ASSERT_EQ(engine.Client().StartCdEngine(), 0);
    ASSERT_NE(engine.Client().EngineWindow(), nullptr);
    EXPECT_TRUE(engine.Client().Ping());
    // Already running: answered by the ping, no second copy.
    EXPECT_EQ(engine.Client().StartCdEngine(), 0);
    // The log gathers the whole run, so a second copy started by the second StartCdEngine would
    // show as another "start " line.
    EXPECT_EQ(engine.CountLogLines("start "), 1);
    EXPECT_THAT(engine.EngineLog(), HasSubstr("start [" + Hex8(engine.MainWindow()) + "] [0000041E] [00]"));
    // The NT family hears 0x42F with 0x469 after the greeting.
    EXPECT_THAT(engine.EngineLog(), HasSubstr("msg 42F 469"));
    EXPECT_TRUE(MessageBoxes().empty());
}

// Walks through the ways a start can go wrong and checks the result, the boxes and whether the
// command line was run. The answers 30 and 31 mark the boundary: 30 is reported as a failed start,
// while 31 counts as started and fails only for want of a greeting.
TEST(EngineStart, MissingFilesAndFailedStarts)
{
    struct Case {
        const char* name;
        bool removeData;
        bool removeAspi;
        int ntFamily;
        UINT execAnswer;  // 0: the real WinExec
        int result;
        const char* firstBox;  // null: none
        const char* lastBox;
        bool ran;  // the command line was run
    } cases[] = {
        {"no data file on NT", true, false, 1, 0, 0, "tarvex.exe:Data file damaged,Please reinstall!", nullptr,
         true},
        {"no data file off NT", true, false, 0, 31, -1, "tarvex.exe:Data file damaged,Please reinstall!",
         "tarvex.exe:no window handle!", false},
        {"no ASPI layer", false, true, 1, 0, -1,
         "Can not find ASPI driver,please install ASPI_ME or other ASPI drivers!", nullptr, false},
        {"WinExec 30", false, false, 1, 30, -1, "tarvex.exe:can't start program!", nullptr, true},
        {"WinExec 31, no engine", false, false, 1, 31, -1, "tarvex.exe:no window handle!", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture engine;
        if (c.removeData)
            ::DeleteFileA((engine.Folder() + "\\kovad.dat").c_str());
        if (c.removeAspi)
            ::DeleteFileA((engine.Folder() + "\\WQ5.DLL").c_str());
        CdEngineSeams seams;
        seams.ntFamily = c.ntFamily;
        seams.clockMs = FastClock;
        // The line outlives a case, so it is emptied here; otherwise a case that runs nothing
        // would see the line of the one before.
        g_execLine.clear();
        if (c.execAnswer) {
            g_execAnswer = c.execAnswer;
            seams.winExec = FakeWinExec;
        }
        engine.MakeClient(seams);
        ClearMessageBoxes();
        EXPECT_EQ(engine.Client().StartCdEngine(), c.result);
        auto boxes = MessageBoxes();
        if (c.firstBox) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_THAT(boxes.front().text, HasSubstr(c.firstBox));
            EXPECT_EQ(boxes.front().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // A null lastBox leaves the last box unchecked. Off NT without the data file two boxes are
        // expected in order, the damaged file first and the missing window last.
        if (c.lastBox) {
            EXPECT_THAT(LastBox(), HasSubstr(c.lastBox));
        }
        // With the fake start the recorded line tells whether the program was run; with the real
        // one only the engine itself or its log can tell.
        if (c.execAnswer) {
            EXPECT_EQ(!g_execLine.empty(), c.ran);
            if (c.ran) {
                // The path stands in quotes because the folder's name holds a blank; the window
                // and the greeting's message number follow in hex.
                EXPECT_EQ(g_execLine, "\"" + engine.Folder() + "\\tarvex.exe\" " + Hex8(engine.MainWindow()) +
                                          " 0000041E 00");
            }
        } else if (c.ran) {
            // StartCdEngine may return before the real engine has greeted, so messages are pumped
            // here until the client knows its window.
            EXPECT_TRUE(engine.WaitForEngine(10000));
        } else {
            EXPECT_EQ(engine.CountLogLines("start "), 0);
        }
    }
}

TEST(EngineStart, LateGreetingIsKeptForTheNextPing)
{
    // The engine greets only once the client has given up on it, however
    // slow the machine.
    EngineFixture engine;
    engine.WriteScenario("greet held\n");
    CdEngineSeams seams;
    seams.clockMs = FastClock;
    engine.MakeClient(seams);
    ClearMessageBoxes();
    EXPECT_EQ(engine.Client().StartCdEngine(), -1);
    EXPECT_THAT(LastBox(), HasSubstr("tarvex.exe:no window handle!"));
    // Rewriting the scenario releases the held greeting. This has to come after the failed start,
    // or the engine could greet while the client was still waiting.
    engine.WriteScenario("greet 0\n");
    ASSERT_TRUE(engine.WaitForEngine(10000));
    EXPECT_EQ(engine.Client().StartCdEngine(), 0);
    // One start line shows that the second StartCdEngine took up the engine that greeted late
    // instead of starting another.
    EXPECT_EQ(engine.CountLogLines("start "), 1);
}

// The quit message is already queued when the start begins, so the wait meets it while pumping.
// The clock is the real one here, so the default greeting bound cannot run out at once and hide
// the quit.
TEST(EngineStart, QuitWhileWaitingEndsTheWaitAndIsPassedOn)
{
    EngineFixture engine;
    engine.WriteScenario("greet never\n");
    engine.MakeClient();
    ClearMessageBoxes();
    ::PostQuitMessage(7);
    EXPECT_EQ(engine.Client().StartCdEngine(), -1);
    // A wait that ran out its greeting bound instead says "no window handle!".
    EXPECT_TRUE(MessageBoxes().empty());
    MSG msg;
    // The wait has to put the quit back with its exit code 7 for the application's own loop.
    // Taking it out here also keeps it from ending a later test's pumping.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(EngineCommands, QueriesCarryTheTextAndKeepTheReply)
{
    EngineFixture engine;
    // The reply's fields count from 0: x, y, 24, 48, so the two speeds are read as fields 2 and 3
    // below.
    engine.WriteScenario("greet 0\nreply 42A@1:0:0 x~'!y~'!24~'!48~'!\nresult 42B 0\n");
    engine.MakeClient();
    ASSERT_EQ(engine.Client().StartCdEngine(), 0);

    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, "1:0:0");
    ASSERT_TRUE(CdCommandFinish(&block));
    // The text goes over before the query that works on it; the log check at the end holds the
    // engine to that order.
    engine.Client().SendEngineCommand(block);
    EXPECT_EQ(engine.Client().Query(kEngineSpeedQuery, &block), kEngineSuccess);
    // This overwrites the command in the block with the reply, so the block would have to be built
    // anew before it could be sent as a command again.
    engine.Client().GetEngineReply(&block);
    EXPECT_EQ(ReadReplyInt(block.text, 2, -1), 24);
    EXPECT_EQ(ReadReplyInt(block.text, 3, -1), 48);
    EXPECT_EQ(engine.Client().Query(kEngineDeviceTest, &block), 0);
    EXPECT_THAT(engine.EngineLog(), HasSubstr("text 1~'!1:0:0~'!\nmsg 42A 0\n"));
}

TEST(EngineCommands, AnOverlongCommandIsRefusedWithAMessageAndNotSent)
{
    EngineFixture engine;
    engine.MakeClient();
    ASSERT_EQ(engine.Client().StartCdEngine(), 0);
    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, "1:0:0");
    // The first item and its separator take 8 characters, and 8 + 299 = 307 passes the limit of
    // 300. The short path after it would fit, but is turned away as well because the block is
    // already refused.
    CdCommandAddItem(&block, std::string(299, 'i').c_str());  // the image path
    CdCommandAddItem(&block, "C:\\disc.toc");
    EXPECT_FALSE(CdCommandFinish(&block));
    // Cleared only now, so the box found below can come from SendEngineCommand alone.
    ClearMessageBoxes();
    EXPECT_FALSE(engine.Client().SendEngineCommand(block));
    EXPECT_THAT(LastBox(), HasSubstr("too long"));
    EXPECT_EQ(engine.CountLogLines("text "), 0);
}

TEST(EngineCommands, AHungEngineTimesOutAsAFailure)
{
    EngineFixture engine;
    CdEngineSeams seams;
    seams.answerMs = 300;
    engine.MakeClient(seams);
    ASSERT_EQ(engine.Client().StartCdEngine(), 0);
    // Written after the start, so that the greeting is not held up by the hang. The 3000 ms are
    // ten times answerMs, which leaves a wide margin on a slow machine.
    engine.WriteScenario("greet 0\nhang 3000\nreply 428 0~'!0~'!1~'!\n");
    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, "1:0:0");
    CdCommandFinish(&block);
    EXPECT_EQ(engine.Client().Query(kEngineDiscQuery, &block), 0);
    // Still hung when the client gave up: a client that waited the hang out
    // would have had the reply, and the ping an answer.
    EXPECT_FALSE(engine.Client().Ping());
}
