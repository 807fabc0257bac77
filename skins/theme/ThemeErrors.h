// What a refused theme did wrong, in words a user understands. The loader's
// error text stays the key of the format ("0046" and the offending value);
// beside it the reader keeps a sentence naming the element, what is wrong and,
// for a bound, the limit. Sentences are English texts with %1, %2 ... for the
// values, so that the language table can translate them as they stand.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ThemeErrorHelp {
    // The element being read ("Panel", "</Window>"); empty for a failure of
    // the theme as a whole (its archive, its file).
    std::string element;
    // The line of stfile.txt, 0 when the failure has none.
    int line = 0;
    std::string text;
    std::vector<std::string> args;
};

// The sentence of a key of the theme format (and of the keys this loader
// adds); null for an unknown key.
const char* ThemeKeyText(const std::string& key);

// The text with %1, %2 ... replaced by the values.
std::string FillIn(const std::string& text, const std::vector<std::string>& args);

// "Line 12, Panel: <sentence>", each piece through translate.
std::string DescribeThemeError(const ThemeErrorHelp& help,
                               const std::function<std::string(const std::string&)>& translate);
