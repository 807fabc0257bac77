// The reachability echo through a scripted ICMP layer, and one real echo to
// 127.0.0.1 where the system lets this process send one.
#include <gmock/gmock.h>

#include <winsock2.h>

#include <cstring>

#include "HostReach.h"
#include "ScriptedEcho.h"



// Each failing case departs from the whole reply in one respect, so each check in IsHostReachable
// is met on its own.
TEST(HostReach, OneWholeReplyOnly)
{
    ScopedEcho echo;
    // The script's values are replies, status, dataSize, fill and dataOutside. "Short data"
    // reports 16 of the 32 bytes sent; 11010 is a reply status and must come back unchanged as the
    // last error.
    struct Case {
        const char* name;
        EchoScript script;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEcho::Script() = c.script;
        // The -1 shows afterwards whether a failed echo left the array alone.
        int reply[2] = {-1, -1};
        ::SetLastError(0);
        EXPECT_EQ(IsHostReachable("127.0.0.1", reply, 10, 1000, 32), c.reachable);
        if (c.reachable) {
            EXPECT_EQ(reply[0], static_cast<int>(::inet_addr("127.0.0.1")));
            // The round trip the scripted layer always reports.
            EXPECT_EQ(reply[1], 3);
        } else {
            EXPECT_EQ(::GetLastError(), c.error);
            EXPECT_EQ(reply[0], -1);
        }
        // The handle must be closed after failures as well.
        EXPECT_EQ(ScopedEcho::OpenHandles(), 0);
    }
}

TEST(HostReach, ARealEchoToTheLoopback)
{
    int reply[2] = {0, 0};
    if (!IsHostReachable("127.0.0.1", reply, 10, 1000, 32))
        GTEST_SKIP() << "no ICMP echo here (raw or ping sockets not allowed), error " << ::GetLastError();
    EXPECT_EQ(reply[0], static_cast<int>(::inet_addr("127.0.0.1")));
}
