// Engine base: the debug log.
#include "LogFile.h"

#include <cstdio>

namespace {
// Appends one prefixed message at a time to a text file. Error and Log check the atomic switches,
// then pass their argument list to Write, which opens and closes the file itself; Open only tests
// that the path can be opened. The order of the names must match LogKind, because a kind's value
// is the index here and the bit number in kinds_.
const char* const kKindNames[] = {"Main", "Decode", "Input", "Output", "Perf"};
const int kKindCount = sizeof kKindNames / sizeof kKindNames[0];
}  // namespace

const char* LogKindName(int kind)
{
    return kind >= 0 && kind < kKindCount ? kKindNames[kind] : nullptr;
}

LogFile::LogFile(const char* path) : path_(path ? path : "") {}

void LogFile::EnableKind(int kind)
{
    // Kind 2 sets bit 2, adding 4 to kinds_. An unknown kind is ignored, which also keeps the
    // shift in range.
    if (kind >= 0 && kind < kKindCount)
        kinds_ |= 1u << kind;
}

bool LogFile::Open()
{
    if (!enabled_)
        return false;
    // Append mode creates a missing file and keeps the text of an existing one.
    FILE* file = std::fopen(path_.c_str(), "a");
    if (!file) {
        std::printf("Cannot open logfile!\n");
        std::fflush(stdout);
        return false;
    }
    std::fclose(file);
    return true;
}

bool LogFile::Close()
{
    // No file stays open between lines, so there is never one to close.
    return false;
}

void LogFile::Write(const char* prefix, const char* format, va_list arguments)
{
    FILE* file = std::fopen(path_.c_str(), "a");
    // The line is dropped and the caller is not told.
    if (!file)
        return;
    char message[kMessageSize];
    std::vsnprintf(message, sizeof message, format ? format : "", arguments);
    message[sizeof message - 1] = '\0';  // some C libraries leave a cut text open
    std::fprintf(file, "%s: %s", prefix, message);
    std::fflush(file);
    std::fclose(file);
}

void LogFile::Error(const char* format, ...)
{
    if (!enabled_)
        return;
    va_list arguments;
    va_start(arguments, format);
    Write("Error", format, arguments);
    va_end(arguments);
}

void LogFile::Log(int kind, const char* format, ...)
{
    if (!enabled_ || kind < 0 || kind >= kKindCount || !(kinds_ & (1u << kind)))
        return;
    va_list arguments;
    va_start(arguments, format);
    Write(kKindNames[kind], format, arguments);
    va_end(arguments);
}
