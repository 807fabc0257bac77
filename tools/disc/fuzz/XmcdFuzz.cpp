// libFuzzer target: the xmcd disc record parser with both options either way.
// Titles read back must be terminated inside the buffer.
#include "DiscMessage.h"
#include "XmcdDiscRecord.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Discard(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte holds the options, so an empty input has no data[0] to read, and size - 1
    // below would wrap.
    if (size == 0)
        return 0;
    SetDiscMessageSink(Discard);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    XmcdDiscRecord* record = XmcdDiscRecord::Create(text.c_str());
    if (!record)
        return 0;
    // Bits 0 and 1 of the first byte choose the options: a value of 2 turns the check off and the
    // year and genre on.
    XmcdDiscRecord::SetOption(record, XmcdDiscRecord::OptionCheck, data[0] & 1);
    XmcdDiscRecord::SetOption(record, XmcdDiscRecord::OptionYearGenre, (data[0] >> 1) & 1);
    int parsed = XmcdDiscRecord::Parse(record);
    int count = XmcdDiscRecord::GetTrackCount(record);
    if (count > XmcdDiscRecord::MaxTracks)
        std::abort();
    char title[8];
    // Runs one index past each end, from -1 to MaxTracks, so refused indexes are tried as well.
    for (int i = -1; i <= XmcdDiscRecord::MaxTracks; ++i) {
        // Refilled for each call, so a NUL found afterwards was written by that very call.
        std::memset(title, 'x', sizeof title);
        if (XmcdDiscRecord::GetTrackTitle(record, i, title, sizeof title) && !std::memchr(title, '\0', sizeof title))
            std::abort();
    }
    // A parse that succeeds must have found at least one track.
    if (parsed && count == 0)
        std::abort();
    XmcdDiscRecord::Destroy(record);
    return 0;
}
