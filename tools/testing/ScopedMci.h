// Installs a scripted MCI drive for one test and puts the previous one back.
#pragma once

#include "CdAudio.h"

class ScopedMci {
public:
    typedef unsigned long (*SendString)(const char* command, char* reply, unsigned size);
    explicit ScopedMci(SendString send);
    ~ScopedMci();
    ScopedMci(const ScopedMci&) = delete;
    ScopedMci& operator=(const ScopedMci&) = delete;

private:
    MciStringApi m_api;
    const MciStringApi* m_previous;
};
