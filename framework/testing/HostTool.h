// Runs one of the host's peer programs (Debian's cdrdao tools) from a test, in
// the native build directly and under Wine through Wine's own launch of Unix
// programs; paths the program reads must then be host paths.
#pragma once

#include <string>
#include <vector>

struct HostToolRun {
    bool started = false;
    std::string output;  // stdout and stderr together
};

// True when the program exists on the host and can be started from here.
bool HaveHostTool(const char* program);

// Runs /usr/bin/<program> with the arguments; gives up after the bound.
HostToolRun RunHostTool(const char* program, const std::vector<std::string>& args, int timeoutSeconds = 30);

// The host path of a path of this process (the same path in the native build).
std::string HostPath(const std::string& path);
