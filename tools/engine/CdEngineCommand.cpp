/*
 * Builds a command's text in place and takes the engine's replies apart by the same separator. A
 * command goes through CdCommandBegin, its items, then CdCommandFinish once, since a second finish
 * would put another count in front. A refusal sticks until the next begin, so a caller may ignore
 * the result of every add and check only the finish. The reply readers keep no state and scan from
 * the start of the text on each call.
 */
#include "CdEngineCommand.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kCdFieldSeparator[] = "~'!";

namespace {
constexpr size_t kSeparatorLength = 3;
}

void CdCommandBegin(CdEngineCommand* block)
{
    block->reserved1 = 0;
    block->reserved2 = 0;
    block->count = 0;
    block->text[0] = '\0';
    block->refused = false;
    block->split.clear();
}

bool CdItemHoldsSeparator(const char* item)
{
    return item && std::strstr(item, kCdFieldSeparator) != nullptr;
}

bool CdCommandAddItem(CdEngineCommand* block, const char* item)
{
    if (block->refused)
        return false;
    if (CdItemHoldsSeparator(item)) {
        block->refused = true;
        block->split = item;
        return false;
    }
    // The new item's separator is left out of the sum: 297 characters and their separator make
    // 300, so an empty item still fits and "b" does not. The text thus stays within 303
    // characters.
    size_t length = std::strlen(block->text);
    size_t itemLength = std::strlen(item);
    if (length + itemLength > static_cast<size_t>(kCdCommandItemLimit)) {
        block->refused = true;
        return false;
    }
    std::memcpy(block->text + length, item, itemLength);
    std::memcpy(block->text + length + itemLength, kCdFieldSeparator, kSeparatorLength + 1);
    ++block->count;
    return true;
}

bool CdCommandAddSetting(CdEngineCommand* block, const char* key, int value)
{
    // A key too long for this buffer is cut to 319 characters, still above the item limit, so the
    // add refuses it.
    char item[kCdCommandTextSize];
    std::snprintf(item, sizeof item, "%s::%d", key, value);
    return CdCommandAddItem(block, item);
}

bool CdCommandFinish(CdEngineCommand* block)
{
    if (block->refused)
        return false;
    // A second buffer is needed because snprintf must not read from the text it writes over.
    char finished[kCdCommandTextSize];
    int written = std::snprintf(finished, sizeof finished, "%d%s%s", static_cast<int>(block->count),
                                kCdFieldSeparator, block->text);
    if (written < 0 || static_cast<size_t>(written) >= sizeof finished) {
        block->refused = true;
        return false;
    }
    std::memcpy(block->text, finished, static_cast<size_t>(written) + 1);
    return true;
}

int ReadReplyField(const char* reply, int n, char* dst, size_t dstSize)
{
    if (dst && dstSize)
        dst[0] = '\0';
    if (!reply || n < 0)
        return -1;
    const char* start = reply;
    for (int k = 0; k < n; ++k) {
        const char* end = std::strstr(start, kCdFieldSeparator);
        if (!end)
            return -1;
        start = end + kSeparatorLength;
    }
    const char* end = std::strstr(start, kCdFieldSeparator);
    if (!end)
        return -1;
    if (dst && dstSize) {
        size_t length = static_cast<size_t>(end - start);
        if (length > dstSize - 1)
            length = dstSize - 1;
        std::memcpy(dst, start, length);
        dst[length] = '\0';
    }
    return 0;
}

int ReadReplyInt(const char* reply, int n, int fallback)
{
    // "7x" gives 7, as only a field without leading digits fails; 99999999999 gives the fallback
    // whether long has 32 or 64 bits.
    char field[32];
    if (ReadReplyField(reply, n, field, sizeof field) != 0)
        return fallback;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(field, &end, 10);
    if (end == field || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return fallback;
    return static_cast<int>(value);
}

void CopyReplyToBlock(const char* reply, CdEngineCommand* block)
{
    size_t length = reply ? std::strlen(reply) : 0;
    if (length > static_cast<size_t>(kCdReplyCopyLimit))
        length = kCdReplyCopyLimit;
    if (length)
        std::memcpy(block->text, reply, length);
    block->text[length] = '\0';
}
