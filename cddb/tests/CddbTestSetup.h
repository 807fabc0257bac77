// Shared set-up of the CDDB tests that talk to a fake server: every setting back
// to its default, the server and any proxy on 127.0.0.1, short time-outs, the
// cache file in the scratch folder and a resolver that resolves nothing, so no
// test can ever reach a name server or another host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CddbWin.h"
#include "FakeHttpServer.h"
#include "TestEnv.h"
#include "cddb.h"

inline std::vector<std::string>& ResolvedNames()
{
    static std::vector<std::string> names;
    return names;
}

inline unsigned long ResolveNothing(const char* host)
{
    ResolvedNames().push_back(host);
    return 0xFFFFFFFFul;
}

class CddbServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CddbResetSettings(CddbConfig());
        CddbResetRing();
        ResolvedNames().clear();
        CddbSetResolver(ResolveNothing);
        CddbSetTimeouts(2000, 2000);
        cacheFile = kova::testing::ScratchDir() + "cdplayer.ini";
        DeleteFileA(cacheFile.c_str());
        CddbSetCacheFile(cacheFile.c_str());
        CDDBSet(CDDB_SET_SERVER, "127.0.0.1", 0);
        CDDBSet(CDDB_SET_SERVER_PORT, nullptr, server.port());
        CDDBSet(CDDB_SET_USER, "me@example.org", 0);
        CDDBSet(CDDB_SET_CLIENT, "Kova tool", 0);
        CDDBSet(CDDB_SET_USE_CACHE, nullptr, 0);
    }
    void TearDown() override
    {
        CddbSetResolver(nullptr);
        CddbSetCacheFile(nullptr);
    }

    FakeHttpServer server;
    std::string cacheFile;
};

// The two-track disc of the examples: id 0800f302, starts 150 and 18042, 245 s.
inline const int* ExampleToc()
{
    static const int toc[CDDB_TOC_INTS] = {0x0800f302, 2, 150, 18042, 245};
    return toc;
}

inline std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}
