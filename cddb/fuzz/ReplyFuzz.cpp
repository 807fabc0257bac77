// libFuzzer target: every reader of a CDDB server's reply. The first byte is the
// room the caller offers for matches and sites; the rest is the reply as it came
// off the socket. Besides the sanitizers it checks what each reader promises:
// texts terminated inside their fields, counts inside the room, lines no longer
// than a reply line, and a parsed match or site written back as a line and read
// again giving the same record.
#include "CddbCore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

template <size_t N>
void CheckField(const char (&field)[N])
{
    Check(std::memchr(field, '\0', N) != nullptr);
}

void CheckMatch(const CddbMatch& m)
{
    CheckField(m.category);
    CheckField(m.discId);
    CheckField(m.artist);
    CheckField(m.title);
    Check(m.category[0] != '\0' && std::strlen(m.discId) <= 8);
    Check(CddbIsPlainText(m.artist, std::strlen(m.artist)) && CddbIsPlainText(m.title, std::strlen(m.title)));
}

bool SameMatch(const CddbMatch& a, const CddbMatch& b)
{
    return std::strcmp(a.category, b.category) == 0 && std::strcmp(a.discId, b.discId) == 0 &&
           std::strcmp(a.artist, b.artist) == 0 && std::strcmp(a.title, b.title) == 0;
}

// A match as the server writes it: "category discid artist / title".
void CheckMatchRoundTrip(const CddbMatch& m)
{
    CheckMatch(m);
    const std::string line = std::string(m.category) + " " + m.discId + " " + m.artist + " / " + m.title;
    CddbMatch again;
    Check(cddb_parse_match_line(&again, line.c_str()));
    Check(SameMatch(m, again));
}

void CheckSite(const CddbSite& s)
{
    CheckField(s.host);
    CheckField(s.path);
    CheckField(s.latitude);
    CheckField(s.longitude);
    CheckField(s.description);
    Check(s.http == 0 || s.http == 1);
    Check(s.port >= 0 && s.port <= 99999);
    Check(s.host[0] && s.path[0] && s.latitude[0] && s.longitude[0]);
    char port[16];
    std::snprintf(port, sizeof port, "%d", s.port);
    const std::string line = std::string(s.host) + (s.http ? " http " : " cddbp ") + port + " " + s.path + " " +
                             s.latitude + " " + s.longitude + " " + s.description;
    CddbSite again;
    Check(cddb_parse_site_line(&again, line.c_str()));
    Check(std::strcmp(s.host, again.host) == 0 && s.http == again.http && s.port == again.port &&
          std::strcmp(s.path, again.path) == 0 && std::strcmp(s.latitude, again.latitude) == 0 &&
          std::strcmp(s.longitude, again.longitude) == 0 && std::strcmp(s.description, again.description) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int room = data[0] % 12;
    // The reply in a block of exactly its length, so that a read past its end shows.
    const size_t length = size - 1;
    std::unique_ptr<char[]> reply(new char[length + 1]);
    std::memcpy(reply.get(), data + 1, length);
    reply[length] = '\0';
    const char* text = reply.get();
    const char* end = text + std::strlen(text);

    const char* body = cddb_skip_http_header(text);
    Check(body >= text && body <= end);

    // The line walk moves forward on every call and ends at the terminator.
    char line[kReplyLineChars + 1];
    const char* cursor = body;
    while (*cursor) {
        const char* next = cddb_next_reply_line(cursor, line, sizeof line);
        Check(next > cursor && next <= end);
        Check(std::strlen(line) <= kReplyLineChars);
        cursor = next;
    }

    CddbReplyStatus(body);

    CddbMatch match;
    if (cddb_parse_match_line(&match, text))
        CheckMatchRoundTrip(match);
    CddbSite site;
    if (cddb_parse_site_line(&site, text))
        CheckSite(site);

    // One slot more than offered, filled with a marker the readers must not touch.
    std::vector<CddbMatch> matches(size_t(room) + 1);
    std::memset(matches.data(), 0x5A, matches.size() * sizeof(CddbMatch));
    CddbMatchList matchList = {room, matches.data()};
    cddb_parse_query_reply(text, &matchList);
    Check(matchList.count >= 0 && matchList.count <= room);
    for (int i = 0; i < matchList.count; ++i) {
        CheckMatchRoundTrip(matches[size_t(i)]);
        Check(matches[size_t(i)].exact == (CddbReplyStatus(body) == 200 ? 1 : 0));
    }
    const uint8_t* spare = reinterpret_cast<const uint8_t*>(&matches[size_t(room)]);
    for (size_t i = 0; i < sizeof(CddbMatch); ++i)
        Check(spare[i] == 0x5A);

    std::vector<CddbSite> sites(size_t(room) + 1);
    std::memset(sites.data(), 0x5A, sites.size() * sizeof(CddbSite));
    CddbSiteList siteList = {room, sites.data()};
    cddb_parse_sites_reply(text, &siteList);
    Check(siteList.count >= 0 && siteList.count <= room);
    for (int i = 0; i < siteList.count; ++i)
        CheckSite(sites[size_t(i)]);
    const uint8_t* spareSite = reinterpret_cast<const uint8_t*>(&sites[size_t(room)]);
    for (size_t i = 0; i < sizeof(CddbSite); ++i)
        Check(spareSite[i] == 0x5A);

    // A record is a piece of the reply, in plain lines, each ended.
    std::string record;
    if (CddbReadRecord(text, &record)) {
        Check(record.size() < length);
        Check(std::strstr(text, record.c_str()) != nullptr);
        Check(CddbIsPlainRecord(record));
        Check(record.empty() || record.back() == '\n');
    }
    CddbSubmitAccepted(text);
    return 0;
}
