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
