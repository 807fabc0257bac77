// The reachability echo through a scripted ICMP layer, and one real echo to
// 127.0.0.1 where the system lets this process send one.
#include <gmock/gmock.h>

#include <winsock2.h>

#include <cstring>

#include "HostReach.h"

namespace {

// What FakeSend does next, one script to a test case: its return value and how the reply it writes
// differs from a whole one.
struct Script {
    DWORD replies;
    ULONG status;
    int dataSize;  // -1: the request's size
    unsigned char fill;
    bool dataOutside;
} g_script;
ULONG g_lastTarget = 0;
// Goes up in FakeCreate and down in FakeClose; 0 after a call means each handle opened was closed.
int g_handles = 0;
unsigned char g_elsewhere[64];

HANDLE WINAPI FakeCreate()
{
    ++g_handles;
    return reinterpret_cast<HANDLE>(0x1234);
}
BOOL WINAPI FakeClose(HANDLE)
{
    --g_handles;
    return TRUE;
}
DWORD WINAPI FakeSend(HANDLE, DWORD target, LPVOID, WORD size, LPVOID, LPVOID buffer, DWORD bufferSize, DWORD)
{
    g_lastTarget = target;
    // The head of ICMP_ECHO_REPLY, in its member order; the options that follow it are covered by
    // the 16 bytes skipped before the data.
    struct Reply {
        ULONG address, status, roundTrip;
        USHORT dataSize, reserved;
        void* data;
    };
    auto* reply = static_cast<Reply*>(buffer);
    unsigned char* data = static_cast<unsigned char*>(buffer) + sizeof(Reply) + 16;
    // Checked before anything is written. Returning 0 means no reply.
    if (sizeof(Reply) + 16 + size > bufferSize)
        return 0;
    std::memset(data, g_script.fill, size);
    reply->address = target;
    reply->status = g_script.status;
    reply->roundTrip = 3;
    reply->dataSize = static_cast<USHORT>(g_script.dataSize < 0 ? size : g_script.dataSize);
    reply->data = g_script.dataOutside ? g_elsewhere : data;
    return g_script.replies;
}
const IcmpApi kFakeIcmp = {FakeCreate, FakeSend, FakeClose};

}  // namespace

TEST(HostReach, OneWholeReplyOnly)
{
    const IcmpApi* previous = SetIcmpApi(&kFakeIcmp);
    // Each failing case changes one field of the whole reply, so one check at a time decides. A
    // reply's own status becomes the last error; the others give ERROR_UNEXP_NET_ERR.
    struct Case {
        const char* name;
        Script script;
        bool reachable;
        DWORD error;
    } cases[] = {
        {"whole", {1, 0, -1, 0x45, false}, true, 0},
        {"no reply", {0, 0, -1, 0x45, false}, false, ERROR_UNEXP_NET_ERR},
        {"two replies", {2, 0, -1, 0x45, false}, false, ERROR_UNEXP_NET_ERR},
        {"timed out", {1, 11010, -1, 0x45, false}, false, 11010},
        {"short data", {1, 0, 16, 0x45, false}, false, ERROR_UNEXP_NET_ERR},
        {"other data", {1, 0, -1, 0x00, false}, false, ERROR_UNEXP_NET_ERR},
        {"data outside the reply buffer", {1, 0, -1, 0x45, true}, false, ERROR_UNEXP_NET_ERR},
    };
    // The right bytes in the wrong place: only the data pointer can give that case away.
    std::memset(g_elsewhere, 0x45, sizeof g_elsewhere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_script = c.script;
        // A failed call must leave the array alone, which the -1 shows.
        int reply[2] = {-1, -1};
        ::SetLastError(0);
        EXPECT_EQ(IsHostReachable("127.0.0.1", reply, 10, 1000, 32), c.reachable);
        if (c.reachable) {
            EXPECT_EQ(reply[0], static_cast<int>(::inet_addr("127.0.0.1")));
            EXPECT_EQ(reply[1], 3);
        } else {
            EXPECT_EQ(::GetLastError(), c.error);
            EXPECT_EQ(reply[0], -1);
        }
        EXPECT_EQ(g_handles, 0);
    }
    // The next test needs the real functions back.
    SetIcmpApi(previous);
}

TEST(HostReach, ARealEchoToTheLoopback)
{
    int reply[2] = {0, 0};
    if (!IsHostReachable("127.0.0.1", reply, 10, 1000, 32))
        GTEST_SKIP() << "no ICMP echo here (raw or ping sockets not allowed), error " << ::GetLastError();
    EXPECT_EQ(reply[0], static_cast<int>(::inet_addr("127.0.0.1")));
}
