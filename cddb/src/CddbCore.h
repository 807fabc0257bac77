// The parts of the CDDB library that need no platform: settings, the request
// texts, the reply parsers, the ring of recent matches, the CD Player cache on
// top of a profile store, and the arithmetic of the SCSI emulation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cddb.h"

struct CddbSettings {
    char server[255];
    char proxy[255];
    int useProxy;
    char client[60];
    char user[64];
    unsigned short proxyPort;
    char queryPath[80];
    unsigned short serverPort;
    int useCache;
    int usePost;
    char submitPath[80];
};

// The process-wide settings that CDDBSet changes and every request reads.
CddbSettings& CddbConfig();
void CddbResetSettings(CddbSettings& settings);
void CddbApplySetting(CddbSettings& settings, int what, const char* text, int value);

// Blanks and "@" after the first character become "+", so the hello texts
// reach the form without separators.
void CddbPlusEscape(std::string& text, size_t from = 0);

// Form bodies. The toc must have passed CddbTocValid.
bool CddbTocValid(const int* toc);
std::string CddbQueryBody(const CddbSettings& settings, const int* toc);
std::string CddbReadBody(const CddbSettings& settings, const char* category, const char* discId);
std::string CddbSitesBody(const CddbSettings& settings);
std::string CddbSubmitHeaders(unsigned discId, const char* category, const char* email, bool test);
// The whole request for one exchange: a direct POST, the version-less GET of
// the query path, or a POST to the proxy naming the server.
enum class CddbForm { Post, Get, Proxy };
std::string CddbHttpRequest(const CddbSettings& settings, CddbForm form, const char* path,
                            const std::string& body, const std::string& extraHeaders);

// A text fit to travel as a form value or header value of ours: no CR, LF, and
// for tokens only letters, digits, "_" and "-".
bool CddbIsToken(const char* text, size_t limit);
bool CddbIsHeaderValue(const char* text);
// A text from a reply that may reach the cache or a caller: no control
// characters at all. A bare line feed inside an artist or title would become a
// line of "cdplayer.ini" of its own, a section or key the server chose.
bool CddbIsPlainText(const char* text, size_t length);
// A record's lines end in CR LF or LF; besides those line ends only tabs (the
// xmcd comment lines use them) are allowed among its characters.
bool CddbIsPlainRecord(const std::string& record);

// Reply reading. Lines keep at most kReplyLineChars characters.
enum { kReplyLineChars = 79 };
const char* cddb_skip_http_header(const char* reply);
const char* cddb_next_reply_line(const char* cursor, char* line, size_t size);
int CddbReplyStatus(const char* afterHeader);

bool cddb_parse_match_line(CddbMatch* match, const char* line);
// list->count is the capacity on entry and the number of matches on return.
void cddb_parse_query_reply(const char* reply, CddbMatchList* list);
bool cddb_parse_site_line(CddbSite* site, const char* line);
void cddb_parse_sites_reply(const char* reply, CddbSiteList* list);
// The record of a "210" read reply without its status line and closing "."
// line; false when the reply is no such record or the "." line is missing.
bool CddbReadRecord(const char* reply, std::string* record);
bool CddbSubmitAccepted(const char* reply);

// Copies at most size - 1 characters and terminates.
void CddbCopyText(char* dest, size_t size, const char* src, size_t srcLength);
void CddbCopyText(char* dest, size_t size, const char* src);
// Length of a text held in a fixed field that may lack its terminator.
size_t CddbFieldLength(const char* field, size_t size);

// The ring of the last matches of online queries: which CD Player cache key a
// CDDB disc id was found for.
struct CddbQueryMemo {
    int cacheKey;
    uint32_t discId;
    int trackCount;
};
enum { kMemoSlots = 20 };
void CddbResetRing();
void cddb_remember_query(int cacheKey, uint32_t discId, int trackCount);
bool cddb_find_memo(uint32_t discId, int* cacheKey, int* trackCount);
// The disc id text of a match as a number; false when it is not hexadecimal.
bool CddbDiscIdValue(const char* text, size_t size, uint32_t* value);

// The store behind "cdplayer.ini": the private-profile functions on Windows, a
// map in the tests.
class CddbProfile {
public:
    virtual ~CddbProfile() = default;
    virtual int GetInt(const char* section, const char* key, int fallback) = 0;
    virtual std::string GetString(const char* section, const char* key, const char* fallback) = 0;
    virtual void WriteString(const char* section, const char* key, const char* value) = 0;
};
// Values the CD Player cache keeps are read into this many bytes.
enum { kProfileValueSize = 256, kXmcdLineChars = 80 };

std::string CddbCacheKeyText(int cacheKey);
bool cddb_cache_has_disc(CddbProfile& profile, const char* key);
int cddb_cache_to_xmcd(CddbProfile& profile, CddbMatch* match, char* buffer, int size);
void cddb_xmcd_to_cache(CddbProfile& profile, const CddbMatch* match, const char* record);

// The NT pass-through emulation presents one adapter per port number up to the
// highest port of a present drive.
int CddbPtAdapterCount(const unsigned char* ports, int count);
// Vendor, product and revision of standard INQUIRY data (at least 36 bytes).
void CddbInquiryTexts(const unsigned char* data, char vendor[9], char product[17], char revision[5]);
