// Command texts and reply fields: plain text, checked in both builds.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "CdEngineCommand.h"

TEST(CommandText, ItemsCountAndTheLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> items;
        bool finished;
        const char* text;  // when finished
    } cases[] = {
        {"none", {}, true, "0~'!"},
        {"tray", {"1:0:0", "eject::1", "sim::0"}, true, "3~'!1:0:0~'!eject::1~'!sim::0~'!"},
        {"exactly 300", {std::string(297, 'a'), ""}, true, nullptr},
        {"one past 300", {std::string(297, 'a'), "b"}, false, nullptr},
        {"single item of 301", {std::string(301, 'a'), "x"}, false, nullptr},
        // Windows allows the separator in a name; the engine would read two
        // items there and take every later item for the one before it.
        {"a name holding the separator", {"1:0:0", "C:\\Music\\Tom~'!s song.wav", "C:\\t.toc"}, false, nullptr},
        {"the separator alone", {"~'!"}, false, nullptr},
        // Its parts, or a name that ends where the separator begins, read back whole.
        {"parts of the separator", {"a~'", "'!b", "c~", "~'x!"}, true, "4~'!a~'~'!'!b~'!c~~'!~'x!~'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdEngineCommand block;
        CdCommandBegin(&block);
        for (const std::string& item : c.items)
            CdCommandAddItem(&block, item.c_str());
        EXPECT_EQ(CdCommandFinish(&block), c.finished);
        EXPECT_EQ(block.refused, !c.finished);
        if (c.text) {
            EXPECT_STREQ(block.text, c.text);
            for (size_t k = 0; k < c.items.size(); ++k) {
                char field[64];
                ASSERT_EQ(0, ReadReplyField(block.text, static_cast<int>(k) + 1, field, sizeof field));
                EXPECT_EQ(c.items[k], field) << k;
            }
        }
    }
    // The refused name is kept for the message; a new command forgets it.
    CdEngineCommand named;
    CdCommandBegin(&named);
    EXPECT_TRUE(CdCommandAddItem(&named, "1:0:0"));
    EXPECT_FALSE(CdCommandAddItem(&named, "C:\\Music\\Tom~'!s song.wav"));
    EXPECT_FALSE(CdCommandAddItem(&named, "C:\\t.toc"));
    EXPECT_EQ("C:\\Music\\Tom~'!s song.wav", named.split);
    CdCommandBegin(&named);
    EXPECT_TRUE(named.split.empty());
    EXPECT_FALSE(named.refused);
    // The most a text can hold: 101 empty items.
    CdEngineCommand block;
    CdCommandBegin(&block);
    while (CdCommandAddItem(&block, "")) {
    }
    EXPECT_EQ(block.count, 101);
    block.refused = false;
    ASSERT_TRUE(CdCommandFinish(&block));
    EXPECT_EQ(std::string(block.text).size(), 3u + 3u + 303u);
    CdCommandBegin(&block);
    CdCommandAddSetting(&block, "speed", 16);
    CdCommandFinish(&block);
    EXPECT_STREQ(block.text, "1~'!speed::16~'!");
}

TEST(ReplyFields, FieldsNeedTheirClosingSeparatorAndStayBounded)
{
    const std::string longField(500, 'v');
    const std::string reply = "a~'!~'!42~'!" + longField + "~'!99999999999~'!7x~'!tail";
    char dst[12];
    struct Case {
        int n;
        int result;
        const char* text;
    } cases[] = {
        {0, 0, "a"}, {1, 0, ""}, {2, 0, "42"}, {3, 0, "vvvvvvvvvvv"}, {6, -1, ""}, {9, -1, ""}, {-1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::memset(dst, 'z', sizeof dst);
        EXPECT_EQ(ReadReplyField(reply.c_str(), c.n, dst, sizeof dst), c.result);
        EXPECT_STREQ(dst, c.text);
    }
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 2, -1), 42);
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 1, -1), -1);  // empty
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 3, -1), -1);  // not a number
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 4, -1), -1);  // past 32 bits
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 5, -1), 7);   // read as "%d" reads it
    EXPECT_EQ(ReadReplyInt(reply.c_str(), 6, -5), -5);  // no closing separator
    EXPECT_EQ(ReadReplyInt("no separators at all", 0, 3), 3);

    CdEngineCommand block;
    CopyReplyToBlock(reply.c_str(), &block);
    EXPECT_EQ(std::string(block.text).size(), static_cast<size_t>(kCdReplyCopyLimit));
}
