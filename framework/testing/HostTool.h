// Runs one of the host's peer programs (Debian's cdrdao tools) from a test, in
// the native build directly and under Wine through Wine's own launch of Unix
// programs; paths the program reads must then be host paths.
#pragma once

#include <string>
#include <vector>

struct HostToolRun {
    bool started = false;
    bool ended = false;  // false when the bound ran out first
    std::string output;  // stdout and stderr together; says so when the bound ran out
};

// True when the program exists on the host and can be started from here.
bool HaveHostTool(const char* program);

// Runs /usr/bin/<program> with the arguments; gives up after the bound. The
// bound is there for a hang, not for speed: by default it is the running case's
// own (KOVA_CASE_TIMEOUT), so that on a loaded machine a peer that is merely slow
// is not cut off before the case itself would be.
HostToolRun RunHostTool(const char* program, const std::vector<std::string>& args, int timeoutSeconds = 0);

// The host path of a path of this process (the same path in the native build).
std::string HostPath(const std::string& path);

// The text as one word of a host shell's command line, its own quotes kept.
std::string ShellQuoted(const std::string& text);

#ifdef _WIN32
// Starts "/bin/sh -c <script>" on the host and does not wait: Wine gives a
// Unix program no handle to wait on, so the script leaves its own mark.
bool StartHostShell(const std::string& script);

// Removes a folder through the host, where the shell's removal cannot (a pipe
// or a link into /proc that a test made, a program still running from it);
// true once it is gone, false after the bound.
bool RemoveHostTree(const std::string& path, unsigned long boundMs);
#endif
