// Host builds (sanitizer and fuzz runs) have no message boxes; a message that no
// test captured still shows up in the run's log.
#include "DiscMessage.h"

#include <cstdio>

void PlatformDiscMessage(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}
