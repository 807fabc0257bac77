// The messages the disc text formats showed during a test. On Windows they are
// read from the message-box seam, so the real path to the user is checked too.
#pragma once

#include <string>
#include <vector>

class DiscMessageCapture {
public:
    DiscMessageCapture();
    ~DiscMessageCapture();
    std::vector<std::string> Texts() const;
};
