/*
 * Routes each message through one atomic sink pointer, where null stands for the platform's own
 * function.
 */
#include "DiscMessage.h"

#include <atomic>

namespace {
std::atomic<DiscMessageSink> g_sink{nullptr};
}

void ShowDiscMessage(const char* text)
{
    DiscMessageSink sink = g_sink.load();
    (sink ? sink : PlatformDiscMessage)(text ? text : "");
}

DiscMessageSink SetDiscMessageSink(DiscMessageSink sink)
{
    return g_sink.exchange(sink);
}
