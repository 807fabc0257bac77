/*
 * Converts the equalizer state to and from its stored text. Reading tries the strict decimal form
 * first and, when any token fails it, reads the same text as the older form by character place;
 * writing produces the decimal form alone.
 */
#include "EqualizerData.h"

#include <cstdlib>
#include <vector>

namespace {

// Four characters are enough for "-100" and keep atoi far from overflow. A lone minus sign is
// refused, and out is written only on success.
bool ReadInt(const std::string& token, int32_t& out)
{
    if (token.empty() || token.size() > 4)
        return false;
    size_t i = token[0] == '-' ? 1 : 0;
    if (i == token.size())
        return false;
    for (size_t j = i; j < token.size(); ++j)
        if (token[j] < '0' || token[j] > '9')
            return false;
    out = std::atoi(token.c_str());
    return true;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        // A run of blanks yields no empty token, so extra blanks do not upset the count of twelve.
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// Flag, ten bands within 0..100 and the preamp within -10..10, nothing else.
bool ParseDecimal(const std::string& text, EqualizerState& state)
{
    std::vector<std::string> tokens = Split(text);
    if (tokens.size() != 12)
        return false;
    int32_t values[12];
    for (size_t i = 0; i < tokens.size(); ++i)
        if (!ReadInt(tokens[i], values[i]))
            return false;
    for (int b = 0; b < 10; ++b)
        if (values[1 + b] < 0 || values[1 + b] > 100)
            return false;
    if (values[11] < -10 || values[11] > 10)
        return false;
    // State is written only after every check has passed, so a refused text reaches the older
    // form's reader with the caller's values intact.
    state.enabled = values[0] != 0;
    for (int b = 0; b < 10; ++b)
        state.bands[b] = values[1 + b];
    state.preampDb = values[11];
    return true;
}

}  // namespace

bool ParseEqualizerData(const std::string& stored, EqualizerState& state)
{
    // A text read from the registry may carry its terminator.
    std::string text = stored.substr(0, stored.find('\0'));
    if (ParseDecimal(text, state))
        return true;
    // The older form: a number, one blank, then one character per position,
    // read by place (a blank or a control character is a position too).
    size_t i = 0;
    bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // At most nine digits are taken, so flag stays within 32 bits. The sign does not matter, as
    // any nonzero number means on.
    size_t digits = i;
    int32_t flag = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 9)
        flag = flag * 10 + (text[i++] - '0');
    if (i == digits)
        return false;
    state.enabled = flag != 0;
    if (i >= text.size() || text[i] != ' ')
        return true;
    // Just one blank is skipped; a second one is already band 0 at position 32.
    ++i;
    // Unsigned, so a code above 127 does not turn negative; Equalizer::Load clamps it to 100
    // through SetBand.
    for (int b = 0; b < 10 && i < text.size(); ++b, ++i)
        state.bands[b] = static_cast<unsigned char>(text[i]);
    // Signed, unlike the bands: byte 253 is -3 dB.
    state.preampDb = i < text.size() ? static_cast<signed char>(text[i]) : 0;
    return true;
}

std::string FormatEqualizerData(const EqualizerState& state)
{
    std::string text = state.enabled ? "1" : "0";
    for (int b = 0; b < 10; ++b)
        text += " " + std::to_string(state.bands[b]);
    text += " " + std::to_string(state.preampDb);
    return text;
}
