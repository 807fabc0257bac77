// The headline reader on documents handed through its seam: the order of the
// headlines and their links, the status texts, pausing and resuming, and its
// end with the object.
#include "headlines/HeadlineReader.h"

#include "EngineContext.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const char kDocument[] =
    "<news><item><title>one</title><link>http://a/1</link></item>\n"
    "<item><title>two</title><link>http://a/2</link></item>\n"
    "<item><title>three</title><link>http://a/3</link></item></news>\n";

// A bare player inbox that, while held, keeps the reader inside its post of a
// headline (the headline already queued) until the test lets it go: what the
// test does meanwhile comes before the reader's next pass, on any machine.
class HoldingInbox : public Player {
public:
    HoldingInbox() : released_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}
    ~HoldingInbox() override { CloseHandle(released_); }
    int AcceptEvent(PlayerEvent* event) override
    {
        // Whether a post waits is settled before its headline is queued: a
        // hold asked for once the test has taken a headline applies to the
        // next one, never to the post just taken, whose thread may not have
        // come this far yet.
        const bool wait = event && event->code == kEventHeadline && WaitForSingleObject(released_, 0) == WAIT_TIMEOUT;
        int result = Player::AcceptEvent(event);
        if (wait)
            WaitForSingleObject(released_, 30000);
        return result;
    }
    void Hold() { ResetEvent(released_); }
    void Release() { SetEvent(released_); }

private:
    HANDLE released_;
};

class HeadlineReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
        context->currentPlayer = &inbox;
        source.url = "http://example.invalid/feed";
        source.xmlPath = "/news/item/title";
        source.xmlUrlPath = "/news/item/link";
        source.downloadInterval = 3600;
        source.changeInterval = 1;
    }

    HeadlineReader::DocumentSource Serve(std::string document)
    {
        return [this, document](const std::string& url, std::string& out) {
            asked = url;
            out = document;
            return true;
        };
    }

    // The next headline ("text|link"), skipping status texts into statuses;
    // empty when none came within the time, or once `statusesWanted` status
    // texts have come.
    std::string NextHeadline(long limitMs, size_t statusesWanted = SIZE_MAX)
    {
        PlayerEvent* event = nullptr;
        DWORD start = GetTickCount();
        while (statuses.size() < statusesWanted) {
            long left = limitMs - long(GetTickCount() - start);
            if (left <= 0 || !inbox.TakeEvent(&event, left))
                break;
            std::unique_ptr<PlayerEvent> hold(event);
            if (event->code == kEventStatusText) {
                statuses.push_back(static_cast<TextEvent*>(event)->text);
                continue;
            }
            EXPECT_EQ(event->code, kEventHeadline);
            auto* headline = static_cast<HeadlineEvent*>(event);
            return headline->text + "|" + headline->link;
        }
        return std::string();
    }

    HoldingInbox inbox;
    std::unique_ptr<EngineContext> context;
    HeadlineSource source;
    std::string asked;
    std::vector<std::string> statuses;
};

TEST_F(HeadlineReaderTest, HeadlinesComeInDocumentOrderWithTheirLinks)
{
    HeadlineReader reader(context.get(), Serve(kDocument));
    reader.SetSource(source);
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(NextHeadline(10000));
    EXPECT_EQ(got, (std::vector<std::string>{"one|http://a/1", "two|http://a/2", "three|http://a/3",
                                             "one|http://a/1"}));
    EXPECT_EQ(asked, source.url);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Downloading headlines...");
    EXPECT_EQ(statuses[1], "");
}

TEST_F(HeadlineReaderTest, LinksThatDoNotPairUpAreDropped)
{
    std::string document = "<news><item><title>one</title><link>http://a/1</link></item>"
                           "<item><title>two</title></item><item><title>three</title>"
                           "<link>http://a/3</link></item></news>";
    HeadlineReader reader(context.get(), Serve(document));
    reader.SetSource(source);
    EXPECT_EQ(NextHeadline(10000), "one|");
    EXPECT_EQ(NextHeadline(10000), "two|");
}

TEST_F(HeadlineReaderTest, WithoutADocumentOnlyStatusTextsArrive)
{
    HeadlineReader reader(context.get());  // nothing fetches: the text is empty
    reader.SetSource(source);
    // The statuses are waited for; then a headline is given a while to show
    // that it came. None can, so that while cannot fail a sound reader.
    EXPECT_EQ(NextHeadline(10000, 2), "");
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Downloading headlines...");
    EXPECT_EQ(NextHeadline(1500), "");
}

TEST_F(HeadlineReaderTest, AFetchThatThrowsEndsOnlyItsPass)
{
    int fetches = 0;
    HeadlineReader reader(context.get(), [&](const std::string&, std::string& out) -> bool {
        if (++fetches == 1)
            throw std::bad_alloc();
        out = kDocument;
        return true;
    });
    reader.SetSource(source);
    EXPECT_EQ(NextHeadline(10000), "one|http://a/1");
    EXPECT_GE(fetches, 2);
}

TEST_F(HeadlineReaderTest, ABrokenDocumentReportsTheParserText)
{
    HeadlineReader reader(context.get(), Serve("<news><item><title>one</title></item></news><a b=\"unclosed>"));
    reader.SetSource(source);
    EXPECT_EQ(NextHeadline(10000, 3), "");
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_NE(statuses[2], "");
    EXPECT_EQ(NextHeadline(1500), "");
}

TEST_F(HeadlineReaderTest, PauseHoldsUntilResumeHowEverOftenItWasResumed)
{
    HeadlineReader reader(context.get(), Serve(kDocument));
    reader.SetSource(source);
    ASSERT_EQ(NextHeadline(10000), "one|http://a/1");
    // Every window set-up resumes the reader; that must not pile up wake-ups.
    for (int i = 0; i < 5; ++i)
        reader.Resume();
    inbox.Hold();
    ASSERT_EQ(NextHeadline(10000), "two|http://a/2");
    // Paused before the reader's next pass could begin: none may come now,
    // so the while given to one that came anyway cannot fail a sound reader.
    reader.Pause();
    inbox.Release();
    EXPECT_EQ(NextHeadline(2500), "");
    EXPECT_TRUE(reader.IsPaused());
    reader.Resume();
    EXPECT_EQ(NextHeadline(10000), "three|http://a/3");
}

TEST_F(HeadlineReaderTest, DeletingAPausedReaderEndsItsThread)
{
    auto reader = std::make_unique<HeadlineReader>(context.get(), Serve(kDocument));
    inbox.Hold();
    reader->SetSource(source);
    ASSERT_NE(NextHeadline(10000), "");
    reader->Pause();  // before the next pass: no headline can follow
    inbox.Release();
    reader.reset();  // returns: the thread was stopped and joined
    EXPECT_EQ(NextHeadline(1500), "");
}

TEST(HeadlineIntervals, HeldBetweenASecondAndADay)
{
    const struct {
        int32_t in, out;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2147, 2147}, {3000, 3000}, {86400, 86400}, {100000, 86400},
                 {INT32_MAX, 86400}};
    for (const auto& c : cases)
        EXPECT_EQ(HeadlineReader::ClampInterval(c.in), c.out) << c.in;
}

}  // namespace
