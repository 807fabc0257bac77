// The engine's debug log ("kova.log"). The file is opened, written, flushed and
// closed for every line, so it can be read, moved or deleted while the program
// runs, and two threads never share a file handle. No line break is added: each
// message brings its own.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

enum LogKind { kLogMain = 0, kLogDecode = 1, kLogInput = 2, kLogOutput = 3, kLogPerf = 4 };

class LogFile {
public:
    explicit LogFile(const char* path);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Enable() { enabled_ = true; }
    void EnableKind(int kind);
    bool IsEnabled() const { return enabled_; }
    // The switches are flipped by the thread that starts the main player while
    // every worker reads them for each line: both are atomic.

    // Disabled: false. Otherwise tries the file once, printing "Cannot open
    // logfile!\n" to standard output when it cannot be opened; true when it could.
    bool Open();
    bool Close();

    // "Error: <message>" when enabled.
    void Error(const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // "<Kind>: <message>" when enabled and the kind is on.
    void Log(int kind, const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // Messages longer than this are cut.
    enum { kMessageSize = 2048 };

private:
    void Write(const char* prefix, const char* format, va_list arguments);

    std::string path_;
    std::atomic<uint32_t> kinds_{0};
    std::atomic<bool> enabled_{false};
};

// The name a line of that kind carries; null for an unknown kind.
const char* LogKindName(int kind);
