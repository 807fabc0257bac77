/*
 * Turns the text of theme attributes into rectangles, points, colours, states and plain numbers.
 * The numeric parsers share a cursor, pos, which ReadNumber and ReadComma move forward as they
 * consume text, so the order of those calls is the grammar of the value. Colours, states and
 * yes-flags are matched by fixed position or as a whole string instead. Parsers with an out
 * parameter write it only on success, so a caller's default survives a malformed value.
 */
#include "theme/ThemeValues.h"

#include <cstring>

namespace theme_values {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipBlanks(const std::string& text, size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

// A signed decimal number at pos after blanks; false without a digit. Saturates
// instead of overflowing: a rectangle of 99999999999 is as wrong as one of
// 2147483647, and neither may reach arithmetic as undefined behaviour.
bool ReadNumber(const std::string& text, size_t& pos, int32_t& out)
{
    SkipBlanks(text, pos);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
        return false;
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Past INT32_MAX the value stops growing but its digits are still consumed, so pos ends
        // after the whole number and a comma can follow. 99999999999 stops at 9999999999, which
        // int64_t holds easily, and is then clamped to 2147483647.
        if (value <= INT32_MAX)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    out = static_cast<int32_t>(value);
    return true;
}

bool ReadComma(const std::string& text, size_t& pos)
{
    SkipBlanks(text, pos);
    if (pos >= text.size() || text[pos] != ',')
        return false;
    ++pos;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char* const kStateNames[] = {"Normal",   "MouseOver", "Pressed", "Disabled", "DisabledMouseOver",
                                   "Dragging", "Hidden",    "HiddenMouseOver"};

}  // namespace

bool ParseRect(const std::string& text, SkinRect& out)
{
    size_t pos = 0;
    SkinRect r;
    if (!ReadNumber(text, pos, r.left) || !ReadComma(text, pos) || !ReadNumber(text, pos, r.top) ||
        !ReadComma(text, pos) || !ReadNumber(text, pos, r.right) || !ReadComma(text, pos) ||
        !ReadNumber(text, pos, r.bottom))
        return false;
    out = r;
    return true;
}

bool ParsePos(const std::string& text, SkinPoint& out)
{
    size_t pos = 0;
    SkinPoint p;
    if (!ReadNumber(text, pos, p.x) || !ReadComma(text, pos) || !ReadNumber(text, pos, p.y))
        return false;
    out = p;
    return true;
}

bool ParseColor(const std::string& text, SkinColor& out)
{
    if (text.size() < 7 || text[0] != '#')
        return false;
    uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        // The last index read is 6, which the length check above covers. "#FF8000" gives 255, 128,
        // 0.
        int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out.red = bytes[0];
    out.green = bytes[1];
    out.blue = bytes[2];
    return true;
}

bool ParseState(const std::string& text, int32_t& out)
{
    // The index in kStateNames is the state's number, so the order of the table and the bound of 8
    // must change together.
    for (int32_t i = 0; i < 8; ++i) {
        if (text == kStateNames[i]) {
            out = i;
            return true;
        }
    }
    return false;
}

int32_t ParseInt(const std::string& text)
{
    size_t pos = 0;
    int32_t value = 0;
    return ReadNumber(text, pos, value) ? value : 0;
}

bool IsYes(const std::string& text)
{
    return text.size() == 3 && (text[0] | 0x20) == 'y' && (text[1] | 0x20) == 'e' && (text[2] | 0x20) == 's';
}

bool IsVersionOne(const std::string& text)
{
    size_t pos = 0;
    int32_t major = 0, minor = 0;
    // The dot must follow the major number directly, while minor may have blanks before it: "1. 0"
    // passes and "1 .0" does not. Text after minor is ignored.
    if (!ReadNumber(text, pos, major) || pos >= text.size() || text[pos] != '.')
        return false;
    ++pos;
    // "%d" after the dot would also skip blanks and take a sign.
    if (!ReadNumber(text, pos, minor))
        return false;
    return major == 1 && minor == 0;
}

}  // namespace theme_values
