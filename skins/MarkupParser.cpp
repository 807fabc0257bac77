#include "MarkupParser.h"

#include <algorithm>
#include <cstring>
#include <new>

// The input as one buffer. A file is read the way the parser has always consumed
// a C stream: a failed attempt at a tag leaves what it already read consumed.
// A string is read by offsets, and a failed attempt consumes nothing. Themes and
// feeds behave differently on a stray "<" because of it, and owners rely on that.
struct MarkupParser::Input {
    Input(const std::string& text, bool keeps) : data(text), keepsFailedReads(keeps) {}

    const std::string& data;
    size_t pos = 0;
    bool keepsFailedReads;

    bool AtEnd() const { return pos >= data.size(); }
};

namespace {

const char* const BadCharacters = "Bad characters!";
const char* const DataFormatError = "Data format error.";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsNameChar(char c, bool underscore)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
           (underscore && c == '_');
}

size_t SkipSpace(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos;
}

// Length of the name at pos; element names may hold "_", attribute names not.
size_t NameLength(const std::string& text, size_t pos, bool underscore)
{
    size_t end = pos;
    while (end < text.size() && IsNameChar(text[end], underscore))
        ++end;
    return end - pos;
}

bool IsNameLengthValid(size_t length)
{
    return length >= 1 && length <= MarkupParser::MaxName;
}

int CountLineFeeds(const std::string& text, size_t from = 0, size_t to = std::string::npos)
{
    to = std::min(to, text.size());
    return static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                                       text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

}  // namespace

MarkupParser::MarkupParser() : m_line(1), m_file(nullptr) {}

MarkupParser::~MarkupParser()
{
    if (m_file)
        std::fclose(m_file);
}

int MarkupParser::ParseFile(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        m_errorText = "File " + path + " not found";
        return ParseCannotOpen;
    }
    std::string data;
    bool readFailed = false;
    try {
        // Text mode on every platform: CR LF reads as one line feed.
        char chunk[4096];
        size_t got = 0;
        bool pendingCr = false;
        while ((got = std::fread(chunk, 1, sizeof chunk, m_file)) > 0) {
            for (size_t i = 0; i < got; ++i) {
                if (pendingCr && chunk[i] != '\n')
                    data += '\r';
                pendingCr = chunk[i] == '\r';
                if (!pendingCr)
                    data += chunk[i];
            }
        }
        if (pendingCr)
            data += '\r';
        readFailed = std::ferror(m_file) != 0;
    } catch (const std::bad_alloc&) {
        readFailed = true;
    }
    std::fclose(m_file);
    m_file = nullptr;
    if (readFailed) {
        m_errorText = "File " + path + " not found";
        return ParseCannotOpen;
    }
    Input input(data, true);
    return Parse(input);
}

int MarkupParser::ParseString(const std::string& text)
{
    Input input(text, false);
    return Parse(input);
}

void MarkupParser::GetErrorLine(std::string& line) const
{
    // One counter for the box's "%d." and the words beside it: they told two
    // different lines of a tag that no line break followed.
    char number[16];
    std::snprintf(number, sizeof number, "%d.", static_cast<int>(m_errorLine));
    line = number;
}

int MarkupParser::Fail(const char* message)
{
    m_errorText = message;
    m_formatProblem = FormatProblem();
    m_attributes.clear();
    return ParseFailed;
}

// A name, value, tag or text past its length: the format's error text, and
// words that say which and the limit (not the tag form's help).
int MarkupParser::FailTooLong(const char* sentence, std::vector<std::string> args)
{
    Fail(DataFormatError);
    m_formatProblem.text = sentence;
    m_formatProblem.args = std::move(args);
    return ParseFailed;
}

int MarkupParser::FailName(size_t length)
{
    if (length <= MaxName)
        return Fail(DataFormatError);
    return FailTooLong("A name is longer than the %1 characters a name may have.", {std::to_string(int(MaxName))});
}

// An item past its limit is reported on the line where the limit ran out, as a
// tag's own errors are reported on the tag's line.
int MarkupParser::FailPastLimit(const std::string& data, size_t itemStart, size_t limitEnd, const char* sentence,
                                int limit)
{
    m_errorLine = m_itemLine + CountLineFeeds(data, itemStart, limitEnd);
    return FailTooLong(sentence, {std::to_string(limit)});
}

// A tag is "<", optional whitespace, 1 to 1024 characters other than ">", and
// ">". Its text keeps any whitespace before the ">", which the start-tag rules
// then see.
MarkupParser::TagRead MarkupParser::ReadTag(Input& input, std::string& tag)
{
    const std::string& data = input.data;
    size_t pos = SkipSpace(data, input.pos);
    if (pos >= data.size() || data[pos] != '<') {
        if (input.keepsFailedReads)
            input.pos = pos;
        return NoTag;
    }
    pos = SkipSpace(data, pos + 1);
    size_t start = pos;
    while (pos < data.size() && data[pos] != '>' && pos - start < MaxTagText)
        ++pos;
    if (pos == start) {
        if (input.keepsFailedReads)
            input.pos = pos;
        return NoTag;
    }
    size_t end = pos;
    pos = SkipSpace(data, pos);
    // A tag longer than the limit would otherwise be cut and its tail read as
    // text, silently losing attributes.
    if (end - start == MaxTagText && pos < data.size() && data[pos] != '>') {
        input.pos = pos;
        return TagTooLong;
    }
    tag.assign(data, start, end - start);
    if (pos < data.size())
        ++pos;
    input.pos = pos;
    return TagFound;
}

int MarkupParser::Parse(Input& input)
{
    m_line = 1;
    m_itemLine = 0;
    m_errorLine = 0;
    bool firstItem = true;
    int tagLineFeeds = 0;
    std::string tag;
    std::string text;
    for (;;) {
        // Line feeds inside the previous tag count only once its handlers ran;
        // those before the item (at the start of the file) count for it.
        m_line += tagLineFeeds;
        tagLineFeeds = 0;
        size_t itemBegins = SkipSpace(input.data, input.pos);
        m_line += CountLineFeeds(input.data, input.pos, itemBegins);
        m_itemLine = m_line;
        // A failure of this item, whoever reports it, is on its line.
        m_errorLine = m_itemLine;

        TagRead read = ReadTag(input, tag);
        if (read == TagTooLong)
            return FailPastLimit(input.data, itemBegins, input.pos,
                                 "The tag is longer than the %1 characters a tag may have.", MaxTagText);
        if (read == TagFound) {
            const std::string& data = input.data;
            while (!input.AtEnd() && (data[input.pos] == '\n' || data[input.pos] == '\t' || data[input.pos] == ' ' ||
                                       data[input.pos] == '\r')) {
                if (data[input.pos] == '\n')
                    ++m_line;
                ++input.pos;
            }
            int result = HandleTag(tag, firstItem);
            firstItem = false;
            if (result != ParseOk)
                return result;
            tagLineFeeds = CountLineFeeds(tag);
            continue;
        }
        if (input.AtEnd())
            return ParseOk;

        const std::string& data = input.data;
        size_t start = SkipSpace(data, input.pos);
        size_t pos = start;
        while (pos < data.size() && data[pos] != '<' && pos - start < MaxTextRun)
            ++pos;
        if (pos == start)
            return Fail(BadCharacters);
        if (pos - start == MaxTextRun && pos < data.size() && data[pos] != '<')
            return FailPastLimit(data, start, pos,
                                 "The text between the tags is longer than the %1 characters it may have.",
                                 MaxTextRun);
        text.assign(data, start, pos - start);
        input.pos = pos;
        firstItem = false;
        m_line += CountLineFeeds(text);
        DecodeEntities(text);
        if (PCData(text) != 0) {
            m_attributes.clear();
            return ParseFailed;
        }
    }
}

int MarkupParser::HandleTag(const std::string& tag, bool firstItem)
{
    if (firstItem && tag.front() == '?' && tag.back() == '?')
        return ParseOk;

    size_t pos = SkipSpace(tag, 0);
    if (pos < tag.size() && tag[pos] == '/') {
        size_t length = NameLength(tag, pos + 1, true);
        if (!IsNameLengthValid(length))
            return FailName(length);
        if (EndElement(tag.substr(pos + 1, length)) != 0)
            return ParseFailed;
        return ParseOk;
    }
    if (tag[0] == '!' || tag[0] == '-')
        return ParseOk;
    return HandleStartTag(tag);
}

int MarkupParser::HandleStartTag(const std::string& tag)
{
    m_attributes.clear();
    size_t nameLength = NameLength(tag, 0, true);
    if (!IsNameLengthValid(nameLength))
        return FailName(nameLength);
    std::string name = tag.substr(0, nameLength);

    bool selfClosing = false;
    size_t pos = SkipSpace(tag, nameLength);
    for (;;) {
        size_t next = SkipSpace(tag, pos);
        if (next < tag.size() && tag[next] == '/') {
            selfClosing = true;
            pos = next + 1;
            continue;
        }
        // Only the exact end completes the list: whitespace after a value and
        // before ">" is a format error, as themes have always been checked.
        if (pos == tag.size())
            break;

        pos = SkipSpace(tag, pos);
        size_t attributeLength = NameLength(tag, pos, false);
        if (!IsNameLengthValid(attributeLength))
            return FailName(attributeLength);
        std::string attribute = tag.substr(pos, attributeLength);
        pos = SkipSpace(tag, pos + attributeLength);
        if (pos >= tag.size() || tag[pos] != '=')
            return Fail(DataFormatError);
        pos = SkipSpace(tag, pos + 1);
        if (pos >= tag.size() || tag[pos] != '"')
            return Fail(DataFormatError);
        size_t close = tag.find('"', pos + 1);
        if (close == std::string::npos)
            return Fail(DataFormatError);
        size_t valueStart = pos + 1;
        if (SkipSpace(tag, valueStart) == close) {
            // "" or quotes around blanks: an empty value, and the blanks after it go too.
            m_attributes[attribute].clear();
            pos = SkipSpace(tag, close + 1);
            continue;
        }
        if (close - valueStart > MaxName)
            return FailTooLong("The value of %1 is %2 characters long; a value may have at most %3.",
                               {attribute, std::to_string(close - valueStart), std::to_string(int(MaxName))});
        m_attributes[attribute] = tag.substr(valueStart, close - valueStart);
        pos = close + 1;
    }

    int result = BeginElement(name, m_attributes);
    if (result == 0 && selfClosing)
        result = EndElement(name);
    m_attributes.clear();
    return result == 0 ? ParseOk : ParseFailed;
}

void MarkupParser::DecodeEntities(std::string& text)
{
    // Each entity in turn, always from the start again: an escaped entity such as
    // "&amp;lt;" therefore decodes twice, which feeds rely on.
    static const struct {
        const char* entity;
        const char* replacement;
    } entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""},
    };
    for (const auto& entry : entities) {
        size_t length = std::strlen(entry.entity);
        // Nothing before a replacement can start a new match, so searching on
        // from it finds what a search from the start would, in linear time.
        for (size_t found = text.find(entry.entity); found != std::string::npos;
             found = text.find(entry.entity, found))
            text.replace(found, length, entry.replacement);
    }
}
