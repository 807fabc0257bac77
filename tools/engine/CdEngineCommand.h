// The command block of one operation of the outside CD/DVD engine and the
// reading of the engine's replies. Both are plain text with "~'!" after every
// item; the engine keeps only the text, so the block's layout is ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Items are admitted while the text is at most this long before an item's
// separator.
constexpr int kCdCommandItemLimit = 300;
// The limit, the last separator, the count prefix and the terminator.
constexpr int kCdCommandTextSize = 320;
// A reply copied into a block keeps at most this many characters.
constexpr int kCdReplyCopyLimit = 299;

extern const char kCdFieldSeparator[];  // "~'!"

struct CdEngineCommand {
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t count = 0;
    char text[kCdCommandTextSize] = {};
    // Set when an item did not fit, or held the separator: a command that
    // lost an item, or split one in two, would shift the later ones (a TOC
    // path read as the image), so it is never sent.
    bool refused = false;
    // The item that held the separator (a file name, which Windows allows to
    // hold "~'!"); empty when the command was refused for its length.
    std::string split;
};

// True when the text holds the separator: as an item it would be read as two.
bool CdItemHoldsSeparator(const char* item);

// Starts an empty command.
void CdCommandBegin(CdEngineCommand* block);
// Appends a plain item; false (and the command refused) when it does not fit
// or holds the separator.
bool CdCommandAddItem(CdEngineCommand* block, const char* item);
// Appends "<key>::<value>".
bool CdCommandAddSetting(CdEngineCommand* block, const char* key, int value);
// Puts the count in front: "<count>~'!<items>". False when refused.
bool CdCommandFinish(CdEngineCommand* block);

// Copies reply field n (the text between the n-th and the (n+1)-th separator,
// field 0 before the first) into dst, at most dstSize-1 characters. A field
// counts only when its closing separator exists. -1 when the text ends first.
int ReadReplyField(const char* reply, int n, char* dst, size_t dstSize);
// Field n as a decimal number; the default when the field is missing, empty,
// not a number or outside 32 bits.
int ReadReplyInt(const char* reply, int n, int fallback);
// Copies at most kCdReplyCopyLimit characters of the reply into the block.
void CopyReplyToBlock(const char* reply, CdEngineCommand* block);
