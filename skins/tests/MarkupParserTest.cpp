/*
 * Feeds small markup inputs to a parser and compares what it reports: the handler calls, the
 * result, the error text and the line of the error. TraceParser turns the handler calls into one
 * string, so a table row can state a whole parse as text. ExpectParse takes a row through
 * ParseString or ParseFile, and each of the two parameterised suites feeds it one table, because
 * the two entry points judge some inputs differently. Separate tests cover the longest accepted
 * input, a missing file, a parser used several times, and the entity decoder alone.
 */
#include "MarkupParser.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes what the parser hands over as one line per call: "<name a=[v]>",
// "</name>" and "text[...]". An element named "stop" makes its handler refuse.
class TraceParser : public MarkupParser {
public:
    // Grows with each handler call and is not cleared between parses, so a test that compares it
    // needs a fresh parser.
    std::string trace;

    // Reads the inherited text that the parser fills for format errors and that BeginElement below
    // fills when it refuses.
    const std::string& Error() const { return m_errorText; }

protected:
    int BeginElement(const std::string& name, AttributeSet& attributes) override
    {
        trace += "<" + name;
        // Attributes come out in the order AttributeSet iterates them, not the order written: b,
        // a, C in the input is traced as C, a, b, capitals first.
        for (const auto& attribute : attributes)
            trace += " " + attribute.first + "=[" + attribute.second + "]";
        trace += ">\n";
        // The trace line is already written at this point, so a refused element still shows in the
        // expected trace, but without an end line, even when its tag closes itself.
        if (name == "stop") {
            m_errorText = "stopped by handler";
            // The handler's own code does not reach the caller: rows with this refusal expect 39
            // from the parse, not 5.
            return 5;
        }
        return 0;
    }
    int EndElement(const std::string& name) override
    {
        trace += "</" + name + ">\n";
        // Refuses without setting an error text, which is why the row for it expects an empty
        // error together with result 39.
        return name == "endstop" ? 1 : 0;
    }
    int PCData(const std::string& text) override
    {
        trace += "text[" + text + "]\n";
        return text == "halt" ? 1 : 0;
    }
};

// One row of a table. The strings are compared by content, because the other side of each
// comparison is a std::string.
struct MarkupCase {
    const char* name;
    std::string input;  // the string to parse, or for kFileCases the bytes of the file
    int result;
    const char* trace;
    const char* error;
    const char* line;  // checked only when the parse fails
};

std::string Repeat(char c, size_t count)
{
    return std::string(count, c);
}

// Rows for ParseString, where 0 means the input was read to its end and 39 that the parse stopped.
// The trace holds the calls made before the stop. Text is decoded with the ampersand first, so
// "&amp;lt;" becomes "&lt;" and then "<", while attribute values keep their entities. In
// TagTextOverLimit the value is only 200 long; it is the tag text, 5 + 200 + 1 + 900 + 1 = 1107
// characters, that is past the limit.
const MarkupCase kStringCases[] = {
    {"ElementsAttributesAndText", "<theme version=\"1\">\n<window name=\"main\"/>\nhello &amp; bye\n</theme>\n", 0,
     "<theme version=[1]>\n<window name=[main]>\n</window>\ntext[hello & bye\n]\n</theme>\n", "", ""},
    {"ValueDirectlyBeforeCloseIsRead", "<a x=\"1\">", 0, "<a x=[1]>\n", "", ""},
    {"BlankAfterLastValueIsFormatError", "<a x=\"1\" >", 39, "", "Data format error.", "1."},
    {"BlankBeforeSelfCloseIsAccepted", "<a x=\"1\" />", 0, "<a x=[1]>\n</a>\n", "", ""},
    {"SlashAmongAttributes", "<a x=\"1\"/y=\"2\">", 0, "<a x=[1] y=[2]>\n</a>\n", "", ""},
    {"AttributesNeedNoBlankBetween", "<a x=\"1\"y=\"2\">", 0, "<a x=[1] y=[2]>\n", "", ""},
    {"BlanksAroundEquals", "<a x = \"1\">", 0, "<a x=[1]>\n", "", ""},
    {"EmptyValue", "<a x=\"\">", 0, "<a x=[]>\n", "", ""},
    {"BlankOnlyValueIsEmptyAndEatsBlanksAfter", "<a x=\" \" >", 0, "<a x=[]>\n", "", ""},
    {"ValueKeepsBlanks", "<a x=\" v \">", 0, "<a x=[ v ]>\n", "", ""},
    {"ValueKeepsEntities", "<a x=\"&amp;\">", 0, "<a x=[&amp;]>\n", "", ""},
    {"RepeatedAttributeKeepsLast", "<a x=\"1\" x=\"2\">", 0, "<a x=[2]>\n", "", ""},
    {"AttributesOrderedByName", "<a b=\"2\" a=\"1\" C=\"0\">", 0, "<a C=[0] a=[1] b=[2]>\n", "", ""},
    {"UnderscoreInElementName", "<my_el:x/>", 0, "<my_el:x>\n</my_el:x>\n", "", ""},
    {"UnderscoreInAttributeNameFails", "<a my_x=\"1\">", 39, "", "Data format error.", "1."},
    {"MissingClosingQuote", "<a x=\"1>", 39, "", "Data format error.", "1."},
    {"UnquotedValue", "<a x=1>", 39, "", "Data format error.", "1."},
    {"EscapedEntityDecodesTwice", "<a>&amp;lt;&lt;&gt;&apos;&quot;", 0, "<a>\ntext[<<>'\"]\n", "", ""},
    {"NoNumericReferences", "<a>&#65;", 0, "<a>\ntext[&#65;]\n", "", ""},
    {"DeclarationFirstIsSkipped", "<?xml version=\"1.0\"?>\n<a/>", 0, "<a>\n</a>\n", "", ""},
    {"DeclarationLaterIsFormatError", "<a/><?xml?>", 39, "<a>\n</a>\n", "Data format error.", "1."},
    {"DeclarationAfterTextIsFormatError", "x<?xml?>", 39, "text[x]\n", "Data format error.", "1."},
    {"CommentsAnywhere", "<a><!-- note --><-x></a>", 0, "<a>\n</a>\n", "", ""},
    {"GreaterThanEndsComment", "<!-- a > b --><a/>", 0, "text[b -->]\n<a>\n</a>\n", "", ""},
    {"EndTagExtraTextIgnored", "</a junk here>", 0, "</a>\n", "", ""},
    {"EndTagWithLeadingBlanks", "< /a>", 0, "</a>\n", "", ""},
    {"LoneSlashIsFormatError", "</>", 39, "", "Data format error.", "1."},
    {"HashTagIsFormatError", "<#x>", 39, "", "Data format error.", "1."},
    {"TextLeadingBlanksDroppedTrailingKept", "<a>  x y  </a>", 0, "<a>\ntext[x y  ]\n</a>\n", "", ""},
    {"EmptyString", "", 0, "", "", ""},
    {"WhitespaceOnlyString", " \n\t", 39, "", "Bad characters!", "2."},
    {"EmptyTagInString", "<a/><>", 39, "<a>\n</a>\n", "Bad characters!", "1."},
    {"LoneOpenAtEndOfString", "x<", 39, "text[x]\n", "Bad characters!", "1."},
    {"TagRunningToEndIsTaken", "<a x=\"1\"", 0, "<a x=[1]>\n", "", ""},
    {"HandlerRefusalStops", "<a/>\n<stop/>\n<b/>", 39, "<a>\n</a>\n<stop>\n", "stopped by handler", "2."},
    {"NoEndElementAfterRefusedBegin", "<stop x=\"1\"/>", 39, "<stop x=[1]>\n", "stopped by handler", "1."},
    {"EndHandlerRefusalStops", "<endstop/><b/>", 39, "<endstop>\n</endstop>\n", "", "1."},
    {"TextHandlerRefusalStops", "<a>halt</a>", 39, "<a>\ntext[halt]\n", "", "1."},
    {"ErrorLineOfTagFollowedByLineBreak", "<a/>\n<a/>\n<a/>\n<a/>\n<a/>\n<a/>\n<b x=\"1\" >\n<c/>", 39,
     "<a>\n</a>\n<a>\n</a>\n<a>\n</a>\n<a>\n</a>\n<a>\n</a>\n<a>\n</a>\n", "Data format error.", "7."},
    // The failing tag's own line, whether or not a line break follows it,
    // and blank lines before the first tag count.
    {"ErrorLineOfTagWithoutLineBreak", "<a/>\n<a/>\n<a/>\n<stop/><a/>", 39,
     "<a>\n</a>\n<a>\n</a>\n<a>\n</a>\n<stop>\n", "stopped by handler", "4."},
    {"BlankLinesBeforeTheFirstTagCount", "\n\n<stop/>", 39, "<stop>\n", "stopped by handler", "3."},
    {"LineFeedsInsideTagCountAfterIt", "<a\nx=\"1\"/>\n<b\n/>\n<stop/>\n", 39, "<a x=[1]>\n</a>\n<b>\n</b>\n<stop>\n",
     "stopped by handler", "5."},
    {"LineFeedsInTextCount", "<a>\none\ntwo\n</a>\n<stop/>\n", 39, "<a>\ntext[one\ntwo\n]\n</a>\n<stop>\n",
     "stopped by handler", "5."},
    // Limits: names, values and tag texts one past the limit are format errors
    // with the line they sit on, never cut or written past a buffer.
    {"ElementNameOverLimit", "<a/>\n<" + Repeat('n', 255) + "/>\n", 39, "<a>\n</a>\n", "Data format error.", "2."},
    {"EndNameOverLimit", "</" + Repeat('n', 255) + ">\n", 39, "", "Data format error.", "1."},
    {"AttributeNameOverLimit", "<a " + Repeat('n', 255) + "=\"1\"/>\n", 39, "", "Data format error.", "1."},
    {"ValueOverLimit", "<a x=\"" + Repeat('v', 255) + "\"/>\n", 39, "", "Data format error.", "1."},
    {"TagTextOverLimit", "<a/>\n<a x=\"" + Repeat('v', 200) + "\"" + Repeat(' ', 900) + "/>\n", 39, "<a>\n</a>\n",
     "Data format error.", "2."},
    {"TextRunOverLimit", "<a>\n" + Repeat('t', 4096) + "</a>", 39, "<a>\n", "Data format error.", "2."},
};

TEST(MarkupLimitTest, LongestNamesValuesTagsAndTextsAreRead)
{
    TraceParser parser;
    // Each length here is one below the length that the OverLimit rows show to be refused: 254
    // against 255 for names and values, 4095 against 4096 for text.
    std::string name = Repeat('n', 254);
    std::string value = Repeat('v', 254);
    std::string text = Repeat('t', 4095);
    std::string tag = name + " a=\"" + value + "\"";
    // Fills the tag with blanks up to the limit: 254 + 4 + 254 + 1 = 513 characters so far, then
    // 510 blanks and the slash make 1024.
    tag += Repeat(' ', 1024 - 1 - tag.size()) + "/";
    ASSERT_EQ(1024u, tag.size());
    EXPECT_EQ(0, parser.ParseString("<" + tag + ">" + text + "</" + name + ">"));
    // The closing slash ends the element at once, so its end line comes before the text. The
    // explicit end tag then gives a second one, since the parser does not match end tags against
    // open elements.
    EXPECT_EQ("<" + name + " a=[" + value + "]>\n</" + name + ">\ntext[" + text + "]\n</" + name + ">\n", parser.trace);
}

// Rows for ParseFile, chosen where it differs from ParseString: only blanks give 0 here but 39 in
// a string, and an empty tag is an error only in a string.
const MarkupCase kFileCases[] = {
    {"EmptyFile", "", 0, "", "", ""},
    {"WhitespaceOnlyFile", " \r\n\t\n", 0, "", "", ""},
    // A file is read as a stream: the stray "<" is gone and what follows is text.
    {"EmptyTagInFile", "<a/><>rest<b/>", 0, "<a>\n</a>\ntext[>rest]\n<b>\n</b>\n", "", ""},
    {"CrLfReadsAsLineFeed", "<a>\r\none\r\n</a>\r\n<stop/>\r\n", 39, "<a>\ntext[one\n]\n</a>\n<stop>\n",
     "stopped by handler", "4."},
    {"LoneCarriageReturnKept", "<a>x\ry</a>", 0, "<a>\ntext[x\ry]\n</a>\n", "", ""},
};

// Google Test finds this by argument lookup and prints the row's name in a failure message instead
// of its raw bytes.
void PrintTo(const MarkupCase& c, std::ostream* os)
{
    *os << c.name;
}

void ExpectParse(const MarkupCase& c, bool fromFile)
{
    // A new parser for each row, so that trace and error text start out empty.
    TraceParser parser;
    int result;
    if (fromFile) {
        std::string path = kova::testing::ScratchDir() + "stfile.txt";
        ASSERT_TRUE(kova::testing::WriteFile(path, c.input));
        result = parser.ParseFile(path);
    } else {
        result = parser.ParseString(c.input);
    }
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.trace, parser.trace);
    EXPECT_EQ(c.error, parser.Error());
    // The line is asked for only after a failure, since a successful row has no line to compare.
    if (result != 0) {
        std::string line;
        parser.GetErrorLine(line);
        EXPECT_EQ(c.line, line);
    }
}

class MarkupStringTest : public ::testing::TestWithParam<MarkupCase> {};
class MarkupFileTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupStringTest, TraceResultErrorAndLine)
{
    ExpectParse(GetParam(), false);
}

TEST_P(MarkupFileTest, TraceResultErrorAndLine)
{
    ExpectParse(GetParam(), true);
}

// Google Test needs these names to be unique within a suite and made of letters and digits, so the
// name field of a new row must keep to that.
std::string CaseName(const ::testing::TestParamInfo<MarkupCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupStringTest, ::testing::ValuesIn(kStringCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, MarkupFileTest, ::testing::ValuesIn(kFileCases), CaseName);

TEST(MarkupParserTest, MissingFileGives12AndNamesIt)
{
    TraceParser parser;
    std::string path = kova::testing::ScratchDir() + "no-such-theme.txt";
    // A missing file has a result of its own, 12 rather than 39, and no handler is called.
    EXPECT_EQ(12, parser.ParseFile(path));
    EXPECT_EQ("File " + path + " not found", parser.Error());
    EXPECT_EQ("", parser.trace);
}

TEST(MarkupParserTest, SecondParseCountsLinesAfreshAndKeepsOldErrorUntilReplaced)
{
    TraceParser parser;
    // The blank before ">" on the fourth line is the error, so three line feeds have been counted
    // by then.
    EXPECT_EQ(39, parser.ParseString("<a/>\n<a/>\n<a/>\n<b x=\"1\" >\n"));
    std::string line;
    parser.GetErrorLine(line);
    EXPECT_EQ("4.", line);

    EXPECT_EQ(0, parser.ParseString("<a/>"));
    // Success does not clear the error text, so the return value, not Error(), tells whether a
    // parse failed.
    EXPECT_EQ("Data format error.", parser.Error());

    EXPECT_EQ(39, parser.ParseString("<stop/>\n"));
    parser.GetErrorLine(line);
    EXPECT_EQ("1.", line);
    EXPECT_EQ("stopped by handler", parser.Error());
}

TEST(MarkupParserTest, DecodeEntitiesInPlace)
{
    // The second row shows that a decoded ampersand is looked at again: "&amp;amp;amp;" shrinks to
    // "&amp;amp;", "&amp;" and at last "&". An entity without its semicolon stays as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&amp;amp;amp;", "&"},
        {"&amp;quot;&amp;apos;", "\"'"},
        {"&lt&gt;&", "&lt>&"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        MarkupParser::DecodeEntities(text);
        EXPECT_EQ(c.out, text) << c.in;
    }
}

}  // namespace
