// Base: the debug log and its kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LogFile.h"

namespace {

// Read back as text, so the line breaks compare the same on every system.
std::string ReadText(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "r");
    // A missing file reads as empty text, so a comparison with an expected line fails cleanly
    // instead of passing a null FILE to fgetc.
    if (!file)
        return text;
    // Held as int because EOF lies outside the byte range; in a signed char, a 0xFF byte could end
    // the loop early.
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

bool Exists(const char* path)
{
    // Mode "r" does not create a file, so the probe cannot itself make the file it asks about.
    FILE* file = std::fopen(path, "r");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

TEST(LogFile, WritesNothingWhileDisabled)
{
    LogFile log("disabled.log");
    // With kinds 0 to 4 all switched on, the missing Enable() is the one thing left that can hold
    // the output back.
    for (int kind = 0; kind <= 4; ++kind)
        log.EnableKind(kind);
    log.Error("context created\n");
    log.Log(kLogDecode, "x\n");
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(Exists("disabled.log"));
}

TEST(LogFile, KindLinesCarryTheirNameOnlyWhenTheKindIsOn)
{
    LogFile log("kinds.log");
    log.Enable();
    log.EnableKind(kLogDecode);
    log.Log(kLogOutput, "not written\n");
    // A line of a kind that is off must not even create the file.
    EXPECT_FALSE(Exists("kinds.log"));
    log.Log(kLogDecode, "x\n");
    EXPECT_EQ(ReadText("kinds.log"), "Decode: x\n");

    const struct {
        int kind;
        const char* line;
    } cases[] = {{kLogMain, "Main: 1\n"}, {kLogInput, "Input: 1\n"}, {kLogOutput, "Output: 1\n"},
                 {kLogPerf, "Perf: 1\n"}};
    for (const auto& row : cases) {
        LogFile each("each.log");
        each.Enable();
        each.EnableKind(row.kind);
        // All four rows share one file name and lines are appended, so without this the second row
        // would read back "Main: 1" ahead of "Input: 1".
        std::remove("each.log");
        each.Log(row.kind, "%d\n", 1);
        EXPECT_EQ(ReadText("each.log"), row.line);
    }
}

TEST(LogFile, UnknownKindsAreIgnored)
{
    LogFile log("unknown.log");
    log.Enable();
    // The valid kinds run from 0 to 4, so these are the first number above, the first below and
    // one far above.
    log.EnableKind(5);
    log.EnableKind(-1);
    log.EnableKind(31);
    log.Log(5, "x\n");
    log.Log(-1, "x\n");
    log.Log(31, "x\n");
    EXPECT_FALSE(Exists("unknown.log"));
    EXPECT_EQ(LogKindName(5), nullptr);
}

TEST(LogFile, ErrorLinesRunTogetherWithoutTheirOwnBreak)
{
    LogFile log("kova.log");
    log.Enable();
    // Error adds the prefix but no line break, so the next message starts on the same line.
    log.Error("Send quit to player");
    log.Error("context created\n");
    log.Error("dumb %08X created\n", 0xBEEFu);
    EXPECT_EQ(ReadText("kova.log"),
              "Error: Send quit to playerError: context created\n"
              "Error: dumb 0000BEEF created\n");
}

TEST(LogFile, LongMessagesAreCut)
{
    LogFile log("long.log");
    log.Enable();
    // Longer than the message buffer: kMessageSize - 1 characters survive, which leaves one place
    // for the terminating zero. The "Error: " prefix is not counted in that limit.
    std::string huge(10000, 'a');
    log.Error("%s", huge.c_str());
    std::string text = ReadText("long.log");
    EXPECT_EQ(text, "Error: " + std::string(LogFile::kMessageSize - 1, 'a'));
}

TEST(LogFile, OpenReportsAFileThatCannotBeCreated)
{
    LogFile missing("no-such-folder/kova.log");
    missing.Enable();
    ::testing::internal::CaptureStdout();
    // Enabled this time, so the failure comes from the folder that does not exist and is also
    // printed to standard output.
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot open logfile!\n");

    LogFile log("open.log");
    log.Enable();
    EXPECT_TRUE(log.Open());
    EXPECT_TRUE(Exists("open.log"));
    EXPECT_FALSE(log.Close());  // nothing stays open between lines
    std::remove("open.log");    // the file is never held: it can go at any time
    log.Error("again\n");
    EXPECT_EQ(ReadText("open.log"), "Error: again\n");
}

}  // namespace
