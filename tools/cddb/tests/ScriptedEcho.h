// A scripted ICMP layer for the reachability echo: what the next echoes
// answer, installed for one test and put back after it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "HostReach.h"

struct EchoScript {
    DWORD replies = 1;
    ULONG status = 0;
    int dataSize = -1;  // -1: the request's size
    unsigned char fill = 0x45;
    bool dataOutside = false;  // the data pointer leaves the reply buffer
};

class ScopedEcho {
public:
    ScopedEcho();
    ~ScopedEcho();
    ScopedEcho(const ScopedEcho&) = delete;
    ScopedEcho& operator=(const ScopedEcho&) = delete;

    static EchoScript& Script();
    // Handles open now (created less closed).
    static int OpenHandles();

private:
    const IcmpApi* m_previous;
};
