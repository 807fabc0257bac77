// The small tag markup of theme files and headline feeds. Not XML: no element
// stack, a fixed set of attribute forms, and the parse stops at the first thing
// it cannot read, leaving a message and a line number for the owner.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MarkupParser {
public:
    typedef std::map<std::string, std::string> AttributeSet;

    // Results of ParseFile and ParseString.
    enum { ParseOk = 0, ParseCannotOpen = 12, ParseFailed = 39 };
    // Longest tag text, text run and name or attribute value the markup allows.
    enum { MaxTagText = 1024, MaxTextRun = 4095, MaxName = 254 };

    MarkupParser();
    virtual ~MarkupParser();

    int ParseFile(const std::string& path);
    int ParseString(const std::string& text);
    // "%d." with the line of the last failure: ErrorLine.
    void GetErrorLine(std::string& line) const;
    // The line of the last failure, where a reader of the file finds it: the
    // line on which the failing tag or text begins, whether or not a line
    // break follows it; for an item past its length limit, the line on which
    // the limit ran out. 0 before any failure.
    int ErrorLine() const { return m_errorLine; }

    static void DecodeEntities(std::string& text);

    // What made the last "Data format error." when it was a length limit: an
    // English sentence with %1, %2 ... and their values; an empty text for
    // a tag that is not of the form name="value".
    struct FormatProblem {
        std::string text;
        std::vector<std::string> args;
    };
    const FormatProblem& LastFormatProblem() const { return m_formatProblem; }

protected:
    // Each returns 0 to go on; anything else stops the parse (the handler leaves
    // its message in m_errorText).
    virtual int BeginElement(const std::string& name, AttributeSet& attributes) = 0;
    virtual int EndElement(const std::string& name) = 0;
    virtual int PCData(const std::string& text) = 0;

    std::string m_errorText;

private:
    struct Input;

    int Parse(Input& input);
    enum TagRead { NoTag, TagFound, TagTooLong };
    TagRead ReadTag(Input& input, std::string& tag);
    int HandleTag(const std::string& tag, bool firstItem);
    int HandleStartTag(const std::string& tag);
    int Fail(const char* message);
    int FailTooLong(const char* sentence, std::vector<std::string> args);
    int FailName(size_t length);
    int FailPastLimit(const std::string& data, size_t itemStart, size_t limitEnd, const char* sentence, int limit);

    int32_t m_line;
    int32_t m_itemLine = 0;
    int32_t m_errorLine = 0;
    FormatProblem m_formatProblem;
    FILE* m_file;
    AttributeSet m_attributes;
};
