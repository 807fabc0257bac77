// The shipped DLL: its six functions under their plain C names, and one request
// through the import library against the fake server.
#include <gtest/gtest.h>

#include "FakeHttpServer.h"

#include <windows.h>
#include "cddb.h"

namespace {

TEST(CddbDll, ExportsTheSixFunctionsUndecorated)
{
    HMODULE dll = GetModuleHandleA("cddb.dll");
    ASSERT_NE(nullptr, dll);
    for (const char* name : {"CDDBSet", "CDDBGet", "CDDBGetDisk", "CDDBGetServers", "CDDBSubmit", "CDDBGetDevices"})
        EXPECT_NE(nullptr, GetProcAddress(dll, name)) << name;
    EXPECT_EQ(reinterpret_cast<void*>(&CDDBGet), reinterpret_cast<void*>(GetProcAddress(dll, "CDDBGet")));
}

TEST(CddbDll, QueriesTheConfiguredServer)
{
    FakeHttpServer server;
    server.Script("HTTP/1.0 200 OK\r\n\r\n200 rock 0800f302 Some Artist / Some Title\r\n");
    CDDBSet(CDDB_SET_SERVER, "127.0.0.1", 0);
    CDDBSet(CDDB_SET_SERVER_PORT, nullptr, server.port());
    CDDBSet(CDDB_SET_USE_CACHE, nullptr, 0);
    CDDBSet(CDDB_SET_USE_POST, nullptr, 0);
    const int toc[CDDB_TOC_INTS] = {0x0800f302, 2, 150, 18042, 245};
    CddbMatch matches[32] = {};
    CddbMatchList list = {32, matches};
    ASSERT_EQ(CDDB_SUCCESS, CDDBGet(0, toc, nullptr, &list, 0));
    ASSERT_EQ(1, list.count);
    EXPECT_STREQ("Some Title", matches[0].title);
    ASSERT_EQ(1u, server.RequestCount());
    // The defaults of user and client, escaped.
    EXPECT_EQ("GET /~cddb/cddb.cgi?cmd=cddb+query+0800f302+2+150+18042+245&hello=kova+localhost+cddb.dll+1.10"
              "&proto=3\r\n",
              server.Requests()[0]);
}

}  // namespace
