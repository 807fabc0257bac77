// The library against a recording fake CDDB server (and a fake proxy) on
// 127.0.0.1: the requests on the wire, the replies of every command, hostile
// replies and network failures.
#include <atomic>
#include <cstring>
#include <functional>

#include "CddbTestSetup.h"

namespace {

// Follows the request line of every POST. It stops without a blank line because Content-Length,
// and for submissions further headers, come after it.
const char kPostHead[] =
    "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Kova110\r\n";
// The text is 78 characters long, but the request announces 80: the CR LF sent after the body is
// counted. The same holds for the read (66 and 68) and the sites command (48 and 50).
const char kQueryBody[] = "cmd=cddb+query+0800f302+2+150+18042+245&hello=me+example.org+Kova+tool&proto=3";
const char kReadBody[] = "cmd=cddb+read+rock+0800f302&hello=me+example.org+Kova+tool&proto=3";
const char kSitesBody[] = "cmd=sites&hello=me+example.org+Kova+tool&proto=3";

// The texts are copied without a length check, so callers must pass ones that fit the fields.
CddbMatch Match(const char* category, const char* discId)
{
    CddbMatch m = {};
    std::strcpy(m.category, category);
    std::strcpy(m.discId, discId);
    return m;
}

int Query(CddbMatch* matches, int capacity, int* count)
{
    // The list's count goes in as the capacity of the array and comes back as the number of
    // matches, so it has to be set anew before each call.
    CddbMatchList list = {capacity, matches};
    int result = CDDBGet(0, ExampleToc(), nullptr, &list, 0);
    *count = list.count;
    return result;
}

using CddbRequests = CddbServerTest;

TEST_F(CddbRequests, EveryCommandInEveryFormByteForByte)
{
    FakeHttpServer proxy;
    struct Command {
        const char* name;
        std::function<void()> run;
        // Path and rest are joined by '|' and split at the first one in the loop below, because
        // the proxy form puts a host in front of the path.
        std::string post;  // direct POST: path and rest of the request after the common head
        std::string get;   // direct GET (submissions are never sent so)
    };
    // The test flag of 1 in the submit command below has to come out as "Submit-Mode: test".
    const std::string submitHeaders = "Category: rock\r\nDiscid: 0800f302\r\nUser-Email: me@example.org\r\n"
                                      "Submit-Mode: test\r\n";
    const Command commands[] = {
        {"query",
         [] {
             // What the call returns is ignored in these lambdas; only the bytes that reach the
             // servers are compared.
             CddbMatch m[4] = {};
             int count;
             Query(m, 4, &count);
         },
         std::string("/~cddb/cddb.cgi|Content-Length: 80\r\n\r\n") + kQueryBody + "\r\n",
         std::string("GET /~cddb/cddb.cgi?") + kQueryBody + "\r\n"},
        {"read",
         [] {
             CddbMatch m = Match("rock", "0800f302");
             char buffer[512];
             CDDBGetDisk(&m, buffer, sizeof buffer);
         },
         std::string("/~cddb/cddb.cgi|Content-Length: 68\r\n\r\n") + kReadBody + "\r\n",
         std::string("GET /~cddb/cddb.cgi?") + kReadBody + "\r\n"},
        {"sites",
         [] {
             CddbSite sites[2];
             CddbSiteList list = {2, sites};
             CDDBGetServers(&list);
         },
         std::string("/~cddb/cddb.cgi|Content-Length: 50\r\n\r\n") + kSitesBody + "\r\n", std::string("GET /~cddb/cddb.cgi?") + kSitesBody + "\r\n"},
        {"submit", [] { CDDBSubmit(0x0800f302, 1, "me@example.org", "rock", "# xmcd\r\nDTITLE=a / b\r\n"); },
         "/~cddb/submit.cgi|" + submitHeaders + "Content-Length: 24\r\n\r\n# xmcd\r\nDTITLE=a / b\r\n\r\n", ""},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        const std::string path = c.post.substr(0, c.post.find('|'));
        const std::string rest = c.post.substr(c.post.find('|') + 1);

        // Both servers keep the requests of all earlier commands, so the new ones are found by
        // their index from here on.
        const size_t directBefore = server.RequestCount();
        const size_t proxyBefore = proxy.RequestCount();
        // First the direct POST, then the direct GET. The proxy has to be switched off again here
        // because the previous round left it on.
        CDDBSet(CDDB_SET_USE_POST, nullptr, 1);
        CDDBSet(CDDB_SET_USE_PROXY, nullptr, 0);
        c.run();
        CDDBSet(CDDB_SET_USE_POST, nullptr, 0);
        c.run();
        // Through the proxy the request names the server, whatever the POST setting.
        CDDBSet(CDDB_SET_USE_PROXY, nullptr, 1);
        CDDBSet(CDDB_SET_PROXY, "127.0.0.1", 0);
        CDDBSet(CDDB_SET_PROXY_PORT, nullptr, proxy.port());
        // The server's name now differs from the address of the fake server. The proxy must
        // receive it in the request line, and the count below shows that nothing went to the
        // server directly.
        CDDBSet(CDDB_SET_SERVER, "cddb.server.test", 0);
        c.run();
        CDDBSet(CDDB_SET_SERVER, "127.0.0.1", 0);

        std::vector<std::string> direct = server.Requests();
        ASSERT_EQ(directBefore + 2, direct.size());
        EXPECT_EQ("POST " + path + " HTTP/1.0\r\n" + kPostHead + rest, direct[directBefore]);
        // An empty GET text marks the submission, which must go out as the same POST whatever the
        // setting.
        EXPECT_EQ(c.get.empty() ? direct[directBefore] : c.get, direct[directBefore + 1]);
        std::vector<std::string> viaProxy = proxy.Requests();
        ASSERT_EQ(proxyBefore + 1, viaProxy.size());
        // The POST setting is still 0 at this point, yet the proxy is sent a POST, with the full
        // URL of the server.
        EXPECT_EQ("POST http://cddb.server.test" + path + " HTTP/1.0\r\n" + kPostHead + rest, viaProxy[proxyBefore]);
    }
    // The proxy host is never looked up by name when numeric, nor the server.
    EXPECT_TRUE(ResolvedNames().empty());
}

TEST_F(CddbRequests, HelloTextsGoOutWithoutBlanksOrAtSigns)
{
    CDDBSet(CDDB_SET_CLIENT, " lead blank", 0);
    CDDBSet(CDDB_SET_USER, "a b@c", 0);
    CDDBSet(CDDB_SET_USE_POST, nullptr, 0);
    CddbSite sites[1];
    CddbSiteList list = {1, sites};
    CDDBGetServers(&list);
    ASSERT_EQ(1u, server.RequestCount());
    // Blanks and the at sign each become a plus. The user "a b@c" turns into a+b+c, then comes the
    // separating plus, then the one from the client's leading blank, hence the two in a row.
    EXPECT_EQ("GET /~cddb/cddb.cgi?cmd=sites&hello=a+b+c++lead+blank&proto=3\r\n", server.Requests()[0]);
}

struct QueryCase {
    const char* name;
    std::string reply;
    int result;
    int count;
    // Null when no match is expected; the title and exact checks are then skipped.
    const char* firstTitle;
    int firstExact;
};

using CddbReplies = CddbServerTest;

TEST_F(CddbReplies, QueryReplies)
{
    // Forty matches for an array of 32: the first 32 are kept and the rest dropped without an
    // error.
    std::string many = "211 Found inexact matches, list follows (until terminating `.')\r\n";
    for (int i = 0; i < 40; ++i)
        many += "misc 0800f3" + std::to_string(10 + i) + " Artist / Title " + std::to_string(i) + "\r\n";
    many += ".\r\n";
    // The 300-character line has to be skipped as a whole, not cut short, and the line after it
    // still has to be read.
    const std::string longLine = "211 x\r\nrock 0800f302 " + std::string(300, 'a') + " / t\r\n" +
                                 "rock 0800f303 Short / Kept\r\n.\r\n";
    // The 5000 characters push the match line beyond what the client reads, so it is not found.
    const std::string huge = "211 x\r\n" + std::string(5000, 'x') + "\r\nrock 1 a / late\r\n.\r\n";
    // The result is 1 throughout, even for an empty or garbled reply; only the count tells that
    // nothing was found. A line counts only once its line end has arrived, so "rock 2 c / d" at
    // the cut end is dropped.
    const QueryCase cases[] = {
        {"exact", HttpOk("200 rock 0800f302 Some Artist / Some Title\r\n"), 1, 1, "Some Title", 1},
        {"exact without header", "200 rock 0800f302 Some Artist / Some Title\r\n", 1, 1, "Some Title", 1},
        {"inexact, capacity 32", HttpOk(many), 1, 32, "Title 0", 0},
        {"no match", HttpOk("202 No match for disc ID 0800f302.\r\n"), 1, 0, nullptr, 0},
        {"server error", HttpOk("403 Database entry is corrupt.\r\n"), 1, 0, nullptr, 0},
        {"no terminating dot", HttpOk("211 x\r\nrock 1 a / b\r\nrock 2 c / d"), 1, 1, "b", 0},
        {"over-long line", HttpOk(longLine), 1, 1, "Kept", 0},
        {"reply past the buffer", HttpOk(huge), 1, 0, nullptr, 0},
        {"empty reply", "", 1, 0, nullptr, 0},
        {"garbage", "\x01\x02\xff garbage", 1, 0, nullptr, 0},
        {"status line only cut", "HTTP/1.0 200 OK\r\n\r\n200 rock 0800f302 a / b", 1, 0, nullptr, 0},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script(c.reply);
        CddbMatch m[32] = {};
        int count = -1;
        EXPECT_EQ(c.result, Query(m, 32, &count));
        ASSERT_EQ(c.count, count);
        if (c.firstTitle) {
            EXPECT_STREQ(c.firstTitle, m[0].title);
            EXPECT_EQ(c.firstExact, m[0].exact);
        }
    }
    // The exact match in full.
    server.Script(HttpOk("200 rock 0800f302 Some Artist / Some Title\r\n"));
    CddbMatch m[2] = {};
    int count;
    ASSERT_EQ(1, Query(m, 2, &count));
    EXPECT_STREQ("rock", m[0].category);
    EXPECT_STREQ("0800f302", m[0].discId);
    EXPECT_STREQ("Some Artist", m[0].artist);
}

struct ReadCase {
    const char* name;
    std::string reply;
    // Size of the caller's buffer as passed to CDDBGetDisk, terminator included.
    int size;
    int result;
    std::string record;
};

TEST_F(CddbReplies, ReadReplies)
{
    // The line "TTITLE0=One." ends in a dot, which must not be taken for the terminating line made
    // of a dot alone.
    const std::string record = "# xmcd\r\n#\r\nDTITLE=Some Artist / Some Title\r\nTTITLE0=One.\r\nTTITLE1=Two\r\n";
    const std::string big = "# xmcd\r\n" + std::string(3000, 'x') + "\r\n";
    // The record is 71 bytes long, so a buffer of 72 takes it with its terminator and one of 71
    // fails. A record without its final dot line is refused as a whole, since it may have been cut
    // off.
    const ReadCase cases[] = {
        {"record", HttpOk("210 rock 0800f302 CD database entry follows (until terminating `.')\r\n" + record + ".\r\n"),
         512, 1, record},
        {"record filling the buffer", HttpOk("210 rock 1\r\n" + record + ".\r\n"),
         static_cast<int>(record.size()) + 1, 1, record},
        {"one byte short", HttpOk("210 rock 1\r\n" + record + ".\r\n"), static_cast<int>(record.size()), 4, ""},
        {"record larger than the buffer", HttpOk("210 rock 1\r\n" + big + ".\r\n"), 1024, 4, ""},
        {"not in the database", HttpOk("401 rock 0800f302 No such CD entry in database.\r\n"), 512, 4, ""},
        {"reply past the read limit", HttpOk("210 rock 1\r\n" + std::string(6000, 'x') + "\r\n.\r\n"), 1024, 4, ""},
        {"missing terminating dot", HttpOk("210 rock 1\r\n" + record), 512, 4, ""},
        {"cut inside a line", HttpOk("210 rock 1\r\n# xmcd\r\nDTITLE=Some Art"), 512, 4, ""},
        {"empty reply", "", 512, 4, ""},
        {"status only", HttpOk("210"), 512, 4, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script(c.reply);
        CddbMatch m = Match("rock", "0800f302");
        // Filled with a byte found in none of the replies. After a failure the whole buffer must
        // still hold it, so a partly copied record would show.
        std::string buffer(c.size, '\x7f');
        ASSERT_EQ(c.result, CDDBGetDisk(&m, &buffer[0], c.size));
        if (c.result == 1)
            EXPECT_EQ(c.record, buffer.c_str());
        else
            EXPECT_EQ(std::string(c.size, '\x7f'), buffer);
    }
}

TEST_F(CddbReplies, MatchesThatCannotTravelAreRefusedWithoutARequest)
{
    char buffer[64] = "untouched";
    // The category and disc id become part of the command text. An & would start another
    // parameter, a blank would shift the words, and an empty text would leave one out.
    CddbMatch bad[] = {Match("rock", "1&cmd=x"), Match("", "1"), Match("ro ck", "1"), Match("rock", "")};
    for (CddbMatch& m : bad)
        EXPECT_EQ(4, CDDBGetDisk(&m, buffer, sizeof buffer)) << m.category << "|" << m.discId;
    CddbMatch unterminated;
    // No field has a terminator, so a check that looked for one without a limit would run off the
    // structure.
    std::memset(&unterminated, 'a', sizeof unterminated);
    EXPECT_EQ(4, CDDBGetDisk(&unterminated, buffer, sizeof buffer));
    EXPECT_EQ(0u, server.RequestCount());
    EXPECT_STREQ("untouched", buffer);

    CddbMatch m = Match("rock", "1");
    EXPECT_EQ(4, CDDBGetDisk(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(4, CDDBGetDisk(&m, nullptr, 10));
    EXPECT_EQ(4, CDDBGetDisk(&m, buffer, 0));
    EXPECT_EQ(4, CDDBGetDisk(&m, buffer, -5));
}

TEST_F(CddbReplies, SitesReplies)
{
    // Two of the four lines must be refused. Port 0 stands for the default of 80, and the protocol
    // name is accepted in capitals.
    server.Script(HttpOk("210 OK, site information follows (until terminating `.')\r\n"
                         "cddb.one.test http 0 /~cddb/cddb.cgi N037.21 W122.02 First site\r\n"
                         "bad-host http 80 /~cddb/cddb.cgi N0 E0 refused for its dash\r\n"
                         "cddb.two.test cddbp 8880 - N0 E0 refused for its path\r\n"
                         "cddb.three.test HTTP 8080 /cgi S010.00 E020.00 Third\r\n.\r\n"));
    CddbSite sites[4] = {};
    CddbSiteList list = {4, sites};
    ASSERT_EQ(1, CDDBGetServers(&list));
    ASSERT_EQ(2, list.count);
    EXPECT_STREQ("cddb.one.test", sites[0].host);
    EXPECT_EQ(1, sites[0].http);
    EXPECT_EQ(80, sites[0].port);
    EXPECT_STREQ("First site", sites[0].description);
    EXPECT_STREQ("cddb.three.test", sites[1].host);
    EXPECT_EQ(8080, sites[1].port);
    EXPECT_STREQ("S010.00", sites[1].latitude);

    server.Script(HttpOk("401 No site information available.\r\n"));
    list.count = 4;
    // A server that answers but has no site list is a success with 0 sites, unlike the empty reply
    // below, which fails with 4.
    EXPECT_EQ(1, CDDBGetServers(&list));
    EXPECT_EQ(0, list.count);

    server.Script("");
    // The last call overwrote the capacity with its result, so it is set again.
    list.count = 4;
    EXPECT_EQ(4, CDDBGetServers(&list));
    EXPECT_EQ(0, list.count);

    CddbSiteList noArray = {4, nullptr};
    EXPECT_EQ(4, CDDBGetServers(&noArray));
    EXPECT_EQ(4, CDDBGetServers(nullptr));
}

TEST_F(CddbReplies, Submissions)
{
    const char* xmcd = "# xmcd\r\nDTITLE=a / b\r\n";
    server.Script(HttpOk("200 OK, submission has been sent.\r\n"));
    // The second argument of 0 makes this a real submission, "Submit-Mode: submit". The disc id
    // 0x1234 goes out padded to eight digits.
    EXPECT_EQ(1, CDDBSubmit(0x1234, 0, "me@example.org", "rock", xmcd));
    server.Script(HttpOk("501 Entry rejected: bad record.\r\n"));
    EXPECT_EQ(4, CDDBSubmit(0x1234, 0, "me@example.org", "rock", xmcd));
    server.Script("");
    EXPECT_EQ(4, CDDBSubmit(0x1234, 0, "me@example.org", "rock", xmcd));
    ASSERT_EQ(3u, server.RequestCount());
    EXPECT_NE(std::string::npos, server.Requests()[0].find("Discid: 00001234\r\nUser-Email: me@example.org\r\n"
                                                           "Submit-Mode: submit\r\n"));

    // Texts that would forge header lines never leave the library.
    EXPECT_EQ(4, CDDBSubmit(1, 0, "me@example.org\r\nSubmit-Mode: submit", "rock", xmcd));
    EXPECT_EQ(4, CDDBSubmit(1, 0, "me@example.org", "rock\r\nX: y", xmcd));
    EXPECT_EQ(4, CDDBSubmit(1, 0, nullptr, "rock", xmcd));
    EXPECT_EQ(4, CDDBSubmit(1, 0, "me@example.org", nullptr, xmcd));
    EXPECT_EQ(4, CDDBSubmit(1, 0, "me@example.org", "rock", nullptr));
    // Still the three requests from above, so the five refused calls sent nothing.
    EXPECT_EQ(3u, server.RequestCount());
}

TEST_F(CddbReplies, BadQueryArguments)
{
    CddbMatch m[2] = {};
    CddbMatchList list = {2, m};
    const int noTracks[] = {1, 0, 0};
    // The second number is the track count. This array ends right after it, so the count of 100
    // has to be refused before any track offset is read.
    const int tooMany[] = {1, 100};
    EXPECT_EQ(4, CDDBGet(0, ExampleToc(), nullptr, nullptr, 0));
    EXPECT_EQ(4, CDDBGet(0, nullptr, nullptr, &list, 0));
    // The missing table of contents still resets the count, so the caller cannot take its own
    // capacity for a number of matches.
    EXPECT_EQ(0, list.count);
    list.count = 2;
    EXPECT_EQ(4, CDDBGet(0, noTracks, nullptr, &list, 0));
    list.count = 2;
    EXPECT_EQ(4, CDDBGet(0, tooMany, nullptr, &list, 0));
    list = {0, m};
    EXPECT_EQ(4, CDDBGet(0, ExampleToc(), nullptr, &list, 0));
    list = {2, nullptr};
    EXPECT_EQ(4, CDDBGet(0, ExampleToc(), nullptr, &list, 0));
    EXPECT_EQ(0u, server.RequestCount());
}

using CddbNetworkFailures = CddbServerTest;

// Every command, run once against whatever the settings point at.
std::vector<int> RunEveryCommand()
{
    CddbMatch m[2] = {};
    int count = -1;
    int query = Query(m, 2, &count);
    CddbMatch match = Match("rock", "0800f302");
    char buffer[256] = "untouched";
    int read = CDDBGetDisk(&match, buffer, sizeof buffer);
    CddbSite sites[2];
    CddbSiteList list = {2, sites};
    int servers = CDDBGetServers(&list);
    int submit = CDDBSubmit(1, 0, "me@example.org", "rock", "x");
    // Results alternate with what the call left behind. The strcmp gives 0 if the read buffer was
    // not touched, so a total failure reads {4, 0, 4, 0, 4, 0, 4}.
    return {query, count, read, std::strcmp(buffer, "untouched"), servers, list.count, submit};
}

TEST_F(CddbNetworkFailures, RefusedPortAndUnresolvableNameFailEveryCommand)
{
    const std::vector<int> failed = {4, 0, 4, 0, 4, 0, 4};
    RefusedPort refused;
    CDDBSet(CDDB_SET_SERVER_PORT, nullptr, refused.port());
    EXPECT_EQ(failed, RunEveryCommand());

    CDDBSet(CDDB_SET_SERVER, "cddb.unresolvable.test", 0);
    // The port is that of the working server again, which leaves the name as the only cause of
    // failure.
    CDDBSet(CDDB_SET_SERVER_PORT, nullptr, server.port());
    EXPECT_EQ(failed, RunEveryCommand());
    // One look-up for each of the four commands. The run against the refused port added none, as
    // its host was a numeric address.
    EXPECT_EQ(4u, ResolvedNames().size());
    EXPECT_EQ("cddb.unresolvable.test", ResolvedNames()[0]);

    // An empty name is never looked up at all; nor is a proxy left empty.
    ResolvedNames().clear();
    CDDBSet(CDDB_SET_SERVER, "", 0);
    EXPECT_EQ(failed, RunEveryCommand());
    CDDBSet(CDDB_SET_USE_PROXY, nullptr, 1);
    EXPECT_EQ(failed, RunEveryCommand());
    EXPECT_TRUE(ResolvedNames().empty());
    EXPECT_EQ(0u, server.RequestCount());
}

// A name server that never answers: the look-up hangs until the test lets it go.
HANDLE g_releaseLookup;
HANDLE g_lookupEnded;
// Atomic because the look-up runs on another thread while the test reads the flag.
std::atomic<bool> g_lookupReturned;

unsigned long HangingResolver(const char*)
{
    // The limit of 60 seconds lets the thread end even if the test stops before it sets the event.
    WaitForSingleObject(g_releaseLookup, 60000);
    // Set before the event, so whoever has waited for g_lookupEnded also sees the flag.
    g_lookupReturned = true;
    SetEvent(g_lookupEnded);
    // A usable address: a client that had waited for it would reach the fake server and get its
    // match, and the test would notice.
    return inet_addr("127.0.0.1");
}

TEST_F(CddbNetworkFailures, AHangingNameLookUpIsBoundedByTheConnectTimeOut)
{
    // Both events are manual-reset, so once set they stay set, even when the wait starts later.
    g_releaseLookup = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_lookupEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_lookupReturned = false;
    CddbSetResolver(HangingResolver);
    // The first value limits the connection including the look-up, the second the wait for the
    // reply, both in milliseconds.
    CddbSetTimeouts(300, 2000);
    CDDBSet(CDDB_SET_SERVER, "hanging.name.test", 0);
    server.Script(HttpOk("200 rock 0800f302 Some Artist / Some Title\r\n"));
    CddbMatch m[2] = {};
    int count = -1;
    EXPECT_EQ(4, Query(m, 2, &count));
    EXPECT_EQ(0, count);
    // The caller came back while the look-up still hung, and never connected.
    EXPECT_FALSE(g_lookupReturned);
    EXPECT_EQ(0u, server.RequestCount());

    // The abandoned look-up ends on its own later without harm.
    SetEvent(g_releaseLookup);
    // The look-up thread still uses both events, so they may be closed only after it has reported
    // its end.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_lookupEnded, 10000));
    CddbSetResolver(nullptr);
    CloseHandle(g_releaseLookup);
    CloseHandle(g_lookupEnded);
}

TEST_F(CddbNetworkFailures, SilentServersFailWithinTheTimeOut)
{
    // The server holds each connection far past the 600 ms the client is told
    // to wait, and short of the 20 s it waits by default: only a client that
    // kept its time-out gives up while the server still holds.
    const unsigned long kHoldMs = 10000;
    CddbSetTimeouts(2000, 600);
    const FakeHttpServer::Mode modes[] = {FakeHttpServer::Mode::Silent, FakeHttpServer::Mode::ReplyAndHold};
    for (FakeHttpServer::Mode mode : modes) {
        // Each connection uses up one script: the first is for the query, the second for the read.
        // The read's reply is complete down to its dot, yet the call has to fail in ReplyAndHold
        // mode too, because the connection stays open.
        server.Script("", mode, kHoldMs);
        server.Script(HttpOk("210 rock 1\r\nA=1\r\n.\r\n"), mode, kHoldMs);
        CddbMatch m[2] = {};
        int count = -1;
        EXPECT_EQ(4, Query(m, 2, &count));
        EXPECT_EQ(0, count);
        CddbMatch match = Match("rock", "1");
        char buffer[64] = "untouched";
        EXPECT_EQ(4, CDDBGetDisk(&match, buffer, sizeof buffer));
        EXPECT_STREQ("untouched", buffer);
        // Both connections must have been ended by the client. If the server's hold had run out
        // first, the client would have waited longer than its 600 ms.
        const std::vector<FakeHttpServer::HoldEnd> left(2, FakeHttpServer::HoldEnd::ClientLeft);
        EXPECT_EQ(left, server.TakeHoldEnds(2, 2 * kHoldMs)) << static_cast<int>(mode);
    }
}

}  // namespace
