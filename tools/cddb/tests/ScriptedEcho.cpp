/*
 * Answers the ICMP calls from a script instead of the network: Create and Close only count
 * handles, and Send builds a reply in the caller's buffer. ScopedEcho installs these functions,
 * resets the script and the count, and restores the previous table at its end; nested ones would
 * share one script.
 */
#include "ScriptedEcho.h"

#include <cstring>

namespace {

EchoScript g_script;
int g_handles = 0;
unsigned char g_elsewhere[64];

HANDLE WINAPI Create()
{
    ++g_handles;
    return reinterpret_cast<HANDLE>(0x1234);
}
BOOL WINAPI Close(HANDLE)
{
    --g_handles;
    return TRUE;
}
DWORD WINAPI Send(HANDLE, DWORD target, LPVOID, WORD size, LPVOID, LPVOID buffer, DWORD bufferSize, DWORD)
{
    // The leading fields of EchoReply; 16 bytes are skipped after them for the options.
    struct Reply {
        ULONG address, status, roundTrip;
        USHORT dataSize, reserved;
        void* data;
    };
    auto* reply = static_cast<Reply*>(buffer);
    unsigned char* data = static_cast<unsigned char*>(buffer) + sizeof(Reply) + 16;
    if (sizeof(Reply) + 16 + size > bufferSize)
        return 0;
    std::memset(data, g_script.fill, size);
    // Holds the right pattern, so only the pointer's place can fail the "outside" case.
    std::memset(g_elsewhere, 0x45, sizeof g_elsewhere);
    reply->address = target;
    reply->status = g_script.status;
    reply->roundTrip = 3;
    reply->dataSize = static_cast<USHORT>(g_script.dataSize < 0 ? size : g_script.dataSize);
    reply->data = g_script.dataOutside ? g_elsewhere : data;
    return g_script.replies;
}
const IcmpApi kScripted = {Create, Send, Close};

}  // namespace

ScopedEcho::ScopedEcho() : m_previous(SetIcmpApi(&kScripted))
{
    g_script = EchoScript();
    g_handles = 0;
}

ScopedEcho::~ScopedEcho()
{
    SetIcmpApi(m_previous);
}

EchoScript& ScopedEcho::Script()
{
    return g_script;
}

int ScopedEcho::OpenHandles()
{
    return g_handles;
}
