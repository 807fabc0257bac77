// The exported functions of the CDDB library.
#include <windows.h>

#include <cstring>
#include <new>

#include "CddbWin.h"

namespace {

const char kCacheCategory[] = "cdplayerini";
// Reply limits of the commands (the last byte of each buffer is the terminator).
const size_t kQueryReplyChars = 2048 - 1;
const size_t kSitesReplyChars = 4096 - 1;
const size_t kSubmitReplyChars = 32768 - 1;
// Room for the HTTP header and status line in front of a record that must fit
// the caller's buffer.
const size_t kReadReplyHeadroom = 4096;

std::string g_cacheFile = "cdplayer.ini";

void FillCacheMatch(CddbMatchList* list, const std::string& key)
{
    CddbMatch& m = list->matches[0];
    CddbCopyText(m.category, sizeof m.category, kCacheCategory);
    CddbCopyText(m.discId, sizeof m.discId, key.c_str());
    m.exact = 1;
    list->count = 1;
}

bool IsCacheMatch(const CddbMatch* match)
{
    return std::strncmp(match->category, kCacheCategory, sizeof match->category) == 0;
}

int Get(const int* toc, const int* cacheKey, CddbMatchList* list, int localOnly)
{
    const CddbSettings& s = CddbConfig();
    const int capacity = list->count;
    if (!list->matches || capacity < 1 || !CddbTocValid(toc) || (s.useCache && !cacheKey)) {
        list->count = 0;
        return CDDB_FAILURE;
    }
    CddbIniProfile cache;
    const std::string key = cacheKey ? CddbCacheKeyText(*cacheKey) : std::string();
    if (s.useCache && cddb_cache_has_disc(cache, key.c_str())) {
        FillCacheMatch(list, key);
        return CDDB_SUCCESS;
    }
    if (localOnly) {
        CddbCopyText(list->matches[0].category, sizeof list->matches[0].category, kCacheCategory);
        list->matches[0].exact = 1;
        list->count = 0;
        return CDDB_SUCCESS;
    }

    std::string reply;
    CddbHttpOutcome outcome = CddbHttpExchange(s.queryPath, CddbQueryBody(s, toc), std::string(), &reply,
                                               kQueryReplyChars);
    list->count = 0;
    if (outcome != CddbHttpOutcome::Failed) {
        // A reply cut at the limit still holds whole match lines before the cut.
        list->count = capacity;
        cddb_parse_query_reply(reply.c_str(), list);
    }
    if (s.useCache) {
        if (list->count == 0 && cddb_cache_has_disc(cache, key.c_str())) {
            FillCacheMatch(list, key);
            return CDDB_SUCCESS;
        }
        for (int i = 0; i < list->count; ++i) {
            uint32_t discId;
            const CddbMatch& m = list->matches[i];
            if (CddbDiscIdValue(m.discId, sizeof m.discId, &discId))
                cddb_remember_query(*cacheKey, discId, toc[1]);
        }
    }
    return outcome == CddbHttpOutcome::Failed ? CDDB_FAILURE : CDDB_SUCCESS;
}

int GetDisk(CddbMatch* match, char* buffer, int size)
{
    CddbIniProfile cache;
    if (IsCacheMatch(match))
        return cddb_cache_to_xmcd(cache, match, buffer, size);
    // Category and id travel inside the form: nothing but a plain word may.
    if (!CddbIsToken(match->category, sizeof match->category) || !CddbIsToken(match->discId, sizeof match->discId))
        return CDDB_FAILURE;
    const CddbSettings& s = CddbConfig();
    std::string reply;
    CddbHttpOutcome outcome = CddbHttpExchange(s.queryPath, CddbReadBody(s, match->category, match->discId),
                                               std::string(), &reply, static_cast<size_t>(size) - 1 + kReadReplyHeadroom);
    std::string record;
    if (outcome != CddbHttpOutcome::Complete || !CddbReadRecord(reply.c_str(), &record) ||
        record.size() >= static_cast<size_t>(size))
        return CDDB_FAILURE;
    std::memcpy(buffer, record.c_str(), record.size() + 1);
    if (s.useCache && !record.empty())
        cddb_xmcd_to_cache(cache, match, record.c_str());
    return CDDB_SUCCESS;
}

int GetServers(CddbSiteList* list)
{
    const CddbSettings& s = CddbConfig();
    std::string reply;
    CddbHttpOutcome outcome = CddbHttpExchange(s.queryPath, CddbSitesBody(s), std::string(), &reply,
                                               kSitesReplyChars);
    if (outcome == CddbHttpOutcome::Failed || reply.empty()) {
        list->count = 0;
        return CDDB_FAILURE;
    }
    cddb_parse_sites_reply(reply.c_str(), list);
    return CDDB_SUCCESS;
}

int Submit(unsigned discId, int test, const char* email, const char* category, const char* xmcd)
{
    // The texts become header lines: a line break inside would forge others.
    if (!xmcd || !email || !email[0] || !CddbIsHeaderValue(email) ||
        !CddbIsToken(category, sizeof(CddbMatch::category)))
        return CDDB_FAILURE;
    const CddbSettings& s = CddbConfig();
    std::string reply;
    // The submit CGI takes POST only: the GET form has no header lines.
    CddbHttpOutcome outcome = CddbHttpExchange(s.submitPath, xmcd, CddbSubmitHeaders(discId, category, email, test != 0),
                                               &reply, kSubmitReplyChars, true);
    return outcome != CddbHttpOutcome::Failed && CddbSubmitAccepted(reply.c_str()) ? CDDB_SUCCESS : CDDB_FAILURE;
}

}  // namespace

int CddbIniProfile::GetInt(const char* section, const char* key, int fallback)
{
    return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, g_cacheFile.c_str()));
}

std::string CddbIniProfile::GetString(const char* section, const char* key, const char* fallback)
{
    char value[kProfileValueSize];
    GetPrivateProfileStringA(section, key, fallback, value, sizeof value, g_cacheFile.c_str());
    return value;
}

namespace {

bool IsProfileBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The profile reader takes the blanks off both ends of a value, and one pair of
// the same quotes around it: a title such as "Heroes" in quotes, or one that
// starts with blanks, would come back from the cache other than it went in.
// Such a value is written inside quotes of its own, which the reader takes
// off again, leaving the value as it was.
std::string ProfileValue(const char* value)
{
    const size_t n = std::strlen(value);
    if (n == 0)
        return value;
    const char first = value[0], last = value[n - 1];
    const bool quoted = n >= 2 && (first == '"' || first == '\'') && last == first;
    if (!quoted && !IsProfileBlank(first) && !IsProfileBlank(last))
        return value;
    // The reader's buffer holds kProfileValueSize - 1 characters, quotes
    // included.
    const size_t room = kProfileValueSize - 3;
    std::string text(value, n < room ? n : room);
    return "\"" + text + "\"";
}

}  // namespace

void CddbIniProfile::WriteString(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value ? ProfileValue(value).c_str() : nullptr, g_cacheFile.c_str());
}

void CddbSetCacheFile(const char* path)
{
    g_cacheFile = path ? path : "cdplayer.ini";
}

extern "C" {

CDDB_API void CDDB_CALL CDDBSet(int what, const char* text, int value)
{
    try {
        CddbApplySetting(CddbConfig(), what, text, value);
    } catch (...) {
    }
}

CDDB_API int CDDB_CALL CDDBGet(int reserved, const int* toc, const int* cacheKey, CddbMatchList* list,
                               int localOnly)
{
    if (!list)
        return CDDB_FAILURE;
    try {
        return Get(toc, cacheKey, list, localOnly);
    } catch (...) {
        list->count = 0;
        return CDDB_FAILURE;
    }
}

CDDB_API int CDDB_CALL CDDBGetDisk(CddbMatch* match, char* buffer, int size)
{
    if (!match || !buffer || size < 1)
        return CDDB_FAILURE;
    try {
        return GetDisk(match, buffer, size);
    } catch (...) {
        return CDDB_FAILURE;
    }
}

CDDB_API int CDDB_CALL CDDBGetServers(CddbSiteList* list)
{
    if (!list || !list->sites)
        return CDDB_FAILURE;
    try {
        return GetServers(list);
    } catch (...) {
        list->count = 0;
        return CDDB_FAILURE;
    }
}

CDDB_API int CDDB_CALL CDDBSubmit(unsigned discId, int test, const char* email, const char* category,
                                  const char* xmcd)
{
    try {
        return Submit(discId, test, email, category, xmcd);
    } catch (...) {
        return CDDB_FAILURE;
    }
}

}  // extern "C"
