#include "ScriptedDisc.h"

#include <cstdio>
#include <map>
#include <string>

UINT DriveG(const char* root)
{
    return root[0] == 'G' ? DRIVE_CDROM : DRIVE_FIXED;
}

// The two-track disc 0800f302.
unsigned long DiscInG(const char* command, char* reply, unsigned size)
{
    static const std::map<std::string, std::string> answers = {
        {"status number of tracks", "2"},        {"status type track 1", "audio"},
        {"status position track 1", "00:02:00"}, {"status position track 2", "04:00:42"},
        {"status length track 2", "00:05:00"},
    };
    std::string line = command;
    if (size)
        reply[0] = '\0';
    if (line.compare(0, 5, "open ") == 0 || line.compare(0, 6, "close ") == 0 || line.compare(0, 4, "set ") == 0)
        return 0;
    size_t aliasStart = line.find(' ');
    size_t aliasEnd = line.find(' ', aliasStart + 1);
    auto found = answers.find(line.substr(0, aliasStart) + line.substr(aliasEnd, line.size() - aliasEnd - 5));
    if (found == answers.end())
        return 1;
    std::snprintf(reply, size, "%s", found->second.c_str());
    return 0;
}

