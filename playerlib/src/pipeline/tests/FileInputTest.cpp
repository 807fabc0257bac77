// Pipeline: the file input unit.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "EngineContext.h"
#include "MediaUrl.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "Pump.h"
#include "StreamBuffer.h"
#include "TestEnv.h"

namespace {

using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// The expectation is non-fatal because an ASSERT_* macro can only stand in a function that returns
// void, and this one returns the URL. UrlFromPath takes the capacity of its buffer through size,
// so size must hold 1024 before the call.
std::string Url(const std::string& path)
{
    char url[1024];
    uint32_t size = sizeof url;
    EXPECT_EQ(UrlFromPath(path.c_str(), url, &size), 0);
    return url;
}

// Byte i is (i * 31 + 7) mod 256, so the data starts 7, 38, 69 and repeats only after 256 bytes; a
// lost or doubled byte shifts all that follows it. Neighbouring bytes differ by 31 modulo 256, so
// neither "TAG" nor "ID3" can turn up inside the audio and be taken for a tag.
std::string Audio(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
}

std::string Id3v1()
{
    // Three letters and 125 filler bytes make up the fixed 128 bytes of an ID3v1 tag.
    std::string tag = "TAG" + std::string(125, 'x');
    return tag;
}

// The size in the header leaves out the 10-byte header and the footer, so a tag of size 300 with a
// footer takes 10 + 300 + 10 = 320 bytes of the file.
std::string Id3v2(int major, uint32_t size, bool footer = false)
{
    std::string header = "ID3";
    header += static_cast<char>(major);
    header += '\0';
    header += static_cast<char>(footer ? 0x10 : 0);
    // Each size byte carries seven bits, highest first, with its top bit clear. A size of 2000
    // becomes 0, 0, 15, 80, since 15 * 128 + 80 = 2000.
    for (int shift : {21, 14, 7, 0})
        header += static_cast<char>((size >> shift) & 0x7F);
    std::string tag = header + std::string(size, 'T');
    if (footer)
        tag += "3DI" + header.substr(3);
    return tag;
}

// Plays the decoder's part: wakes the reader and takes every byte it delivers.
std::string Drain(StreamBuffer* buffer, FileInputDevice& input)
{
    std::string out;
    // The ring tells no one of a write, so the decoder's part looks again
    // after a yield; the bound only stops a reader that stopped delivering.
    const DWORD start = GetTickCount();
    for (;;) {
        // The unsigned difference stays right even when the tick count wraps to zero during the
        // loop.
        if (GetTickCount() - start > 60000) {
            ADD_FAILURE() << "the reader stopped delivering after " << out.size() << " bytes";
            break;
        }
        // The end flag is read first: read after the count, it could belong to
        // bytes committed in between.
        bool ended = buffer->IsEndOfStream();
        uint32_t count = buffer->GetCount();
        if (count == 0) {
            if (ended)
                break;
            input.Wake();
            ::Sleep(1);
            continue;
        }
        // Pieces of at most 3000 bytes do not line up with the reader's blocks, so reads start and
        // stop inside them.
        uint32_t n = count < 3000 ? count : 3000;
        void* span;
        if (buffer->BeginRead(&span, n) != kBufferOk) {
            // The span would cross the end of the ring beyond its overflow zone.
            n = 1;
            if (buffer->BeginRead(&span, n) != kBufferOk)
                continue;
        }
        out.append(static_cast<char*>(span), n);
        // The span is given back before the wake, so that the woken reader finds the room. The
        // bytes must be copied out before this, as the reader may then overwrite them.
        buffer->EndRead(n);
        input.Wake();
    }
    return out;
}

// The expected lengths count leading ID3v2 tags but not a trailing ID3v1 tag: "id3v23" gives 10 +
// 2000 + 10000 = 12010 and leaves out the last 128 bytes. The delivered bytes must leave out both
// kinds of tag.
TEST(FileInput, DeliversExactlyTheAudioBytes)
{
    struct Case {
        const char* name;
        std::string before, audio, after;
        int32_t length;
    } cases[] = {
        {"empty", "", "", "", 0},
        {"small", "", Audio(1000), "", 1000},
        {"two_blocks", "", Audio(16384), "", 16384},
        {"short_last_block", "", Audio(10000), "", 10000},
        {"id3v1", "", Audio(872), Id3v1(), 872},
        {"under_128", "", Audio(100), "", 100},
        {"id3v23", Id3v2(3, 2000), Audio(10000), Id3v1(), 12010},
        {"id3v24_footer", Id3v2(4, 300, true), Audio(5000), "", 5320},
        {"id3v22", Id3v2(2, 50), Audio(700), "", 760},
        {"two_tags", Id3v2(3, 20) + Id3v2(4, 30), Audio(900), "", 970},
        {"not_a_tag", std::string("ID3\x03\x00\x00\x80\x00\x00\x00", 10), Audio(500), "", 510},
    };
    for (const Case& c : cases) {
        std::string path = ScratchDir() + c.name + ".mp3";
        ASSERT_TRUE(WriteFile(path, c.before + c.audio + c.after));
        FileInputDevice input(nullptr);
        ASSERT_EQ(input.SetTo(Url(path).c_str()), 0);
        // The unit was given a URL but hands back the plain path.
        EXPECT_EQ(std::string(input.GetUrl()), path);
        StreamBuffer* buffer = nullptr;
        ASSERT_EQ(input.CreateInputBuffer(&buffer), 0) << c.name;
        int32_t length = -1;
        input.GetLength(&length);
        EXPECT_EQ(length, c.length) << c.name;
        // The 0x80 in this header's size field has its top bit set, which a seven-bit size byte
        // cannot have. The ten bytes are therefore no tag and must be delivered as audio.
        std::string expected = std::string(c.name) == "not_a_tag" ? c.before + c.audio : c.audio;
        std::string got = Drain(buffer, input);
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes;
        // the sizes and data bounds are printed instead.
        EXPECT_TRUE(got == expected) << c.name << ": " << got.size() << " bytes, expected " << expected.size()
                                     << " (data " << input.DataStart() << " to " << input.DataEnd() << ")";
    }
}

TEST(FileInput, AMissingFileIsReportedAndAnswered)
{
    EventInbox inbox;
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    context->currentPlayer = &inbox;
    // Declared after the inbox and the context, the unit is destroyed before the objects it
    // reports to.
    FileInputDevice input(context.get());
    input.SetTo(Url(ScratchDir() + "gone.mp3").c_str());
    StreamBuffer* buffer = nullptr;
    EXPECT_EQ(input.CreateInputBuffer(&buffer), 12);
    EXPECT_EQ(buffer, nullptr);
    // The order matters: the event with the text comes first, then the plain error event.
    std::unique_ptr<PlayerEvent> text(inbox.TakeEvent());
    ASSERT_EQ(text->code, kEventErrorText);
    EXPECT_NE(static_cast<TextEvent*>(text.get())->text.find("gone.mp3:Read media file Error!"), std::string::npos);
    std::unique_ptr<PlayerEvent> error(inbox.TakeEvent());
    EXPECT_EQ(error->code, kEventError);
    // The box is shown on another thread, so the test has to wait for it before counting.
    EXPECT_TRUE(kova::testing::WaitForMessageBoxes(1));
    EXPECT_EQ(kova::testing::MessageBoxes().size(), 1u);
}

TEST(FileInput, CanHandleOnlyFileUrls)
{
    FileInputDevice input(nullptr);
    struct Case {
        const char* url;
        bool handled;
    } cases[] = {{"file://C|/a.mp3", true}, {"file://", true}, {"file:/C|/a.mp3", false},
                 {"http://host/a.mp3", false}, {"FILE://C|/a.mp3", false}, {"", false}};
    for (const Case& c : cases) {
        // The flag is the opposite of the return value. Starting it at true shows that a handled
        // URL really clears it.
        bool flag = true;
        EXPECT_EQ(input.CanHandle(c.url, &flag), c.handled) << c.url;
        EXPECT_EQ(flag, !c.handled) << c.url;
    }
    // The caller owns the returned vector.
    std::unique_ptr<std::vector<std::string>> protocols(input.GetProtocols());
    EXPECT_EQ(*protocols, std::vector<std::string>{"file"});
    EXPECT_FALSE(input.IsStreaming());
}

TEST(FileInput, SeekAndTellNameTheNextByteTheDecoderReads)
{
    std::string path = ScratchDir() + "seek.mp3";
    std::string audio = Audio(50000);
    ASSERT_TRUE(WriteFile(path, audio));
    FileInputDevice input(nullptr);
    input.SetTo(Url(path).c_str());
    StreamBuffer* buffer = nullptr;
    ASSERT_EQ(input.CreateInputBuffer(&buffer), 0);
    input.Wake();
    // A block read ahead is what the seek must throw away.
    ASSERT_TRUE(PumpUntil([&] { return buffer->GetCount() >= 8192; }, 30000)) << buffer->GetCount() << " bytes read";
    // Pausing only asks the reader to stop. It may still be filling a block, so the position is
    // read and moved only once it has parked.
    input.Pause();
    ASSERT_TRUE(input.WaitUntilParked());
    int32_t position = -1;
    // At least 8192 bytes are already in the ring, yet Tell answers 0: it subtracts what was read
    // ahead and not yet consumed.
    ASSERT_EQ(input.Tell(&position), 0);
    EXPECT_EQ(position, 0) << "nothing consumed yet";
    ASSERT_EQ(input.Seek(&position, 30000, SEEK_SET), 0);
    EXPECT_EQ(position, 30000);
    EXPECT_EQ(buffer->GetCount(), 0u);
    // A parked reader ignores the wakes in Drain, so without this the drain would run into its
    // time limit.
    input.Resume();
    std::string got = Drain(buffer, input);
    // Exactly the last 20000 bytes must arrive, with nothing left over from the blocks read before
    // the seek.
    EXPECT_TRUE(got == audio.substr(30000)) << got.size() << " bytes";
}

}  // namespace
