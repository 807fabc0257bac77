// The CD Player cache ("cdplayer.ini") and the ring of recent online matches
// that tells which cache section a fetched record belongs to.
#include "CddbCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

CddbQueryMemo g_ring[kMemoSlots];
int g_ringIndex = -1;
int g_ringFilled = 0;

// Record lines are read at most this long when they are taken into the cache.
const size_t kRecordLineChars = 126;

const char* const kHeaderLines[] = {
    "# xcmd CD database file",
    "# Kova CD Player cache record, 2001",
    "#",
    "# Track frame offsets:",
};
const char* const kTrailerLines[] = {
    "#",
    "# Disc length: 2",
    "#",
    "# Revision: 1",
    "# Processed by: Kova tool",
    "# Submitted by: Kova",
    "#",
};

// A value as xmcd lines "<key>=<part>" of at most kXmcdLineChars characters, so
// that readers with short line buffers still see the whole value.
std::string XmcdLines(const std::string& key, const std::string& value)
{
    const size_t room = kXmcdLineChars - key.size() - 1;
    std::string lines;
    size_t pos = 0;
    do {
        lines += key + "=" + value.substr(pos, room) + "\r\n";
        pos += room;
    } while (pos < value.size());
    return lines;
}

// A category we keep in the cache and hand back: a CDDB category word.
bool ValidGenre(const std::string& genre)
{
    return genre.size() < sizeof(CddbMatch::category) && CddbIsToken(genre.c_str(), genre.size() + 1);
}

// The track number between "TTITLE" and "=": 0 to 98, one or two digits.
bool TrackKey(const std::string& key, int* track)
{
    if (key.empty() || key.size() > 2)
        return false;
    for (char c : key)
        if (c < '0' || c > '9')
            return false;
    *track = std::atoi(key.c_str());
    return *track < CDDB_MAX_TRACKS;
}

}  // namespace

void CddbResetRing()
{
    std::memset(g_ring, 0, sizeof g_ring);
    g_ringIndex = -1;
    g_ringFilled = 0;
}

void cddb_remember_query(int cacheKey, uint32_t discId, int trackCount)
{
    if (g_ringIndex == -1)
        CddbResetRing();
    g_ringIndex = (g_ringIndex + 1) % kMemoSlots;
    g_ring[g_ringIndex] = {cacheKey, discId, trackCount};
    if (g_ringFilled < kMemoSlots)
        ++g_ringFilled;
}

bool cddb_find_memo(uint32_t discId, int* cacheKey, int* trackCount)
{
    // Newest first: after the ring wraps, or when two discs share a CDDB id, the
    // match just queried is the one the caller is reading.
    for (int k = 0; k < g_ringFilled; ++k) {
        const CddbQueryMemo& memo = g_ring[(g_ringIndex - k + kMemoSlots) % kMemoSlots];
        if (memo.discId == discId) {
            *cacheKey = memo.cacheKey;
            *trackCount = memo.trackCount;
            return true;
        }
    }
    return false;
}

bool CddbDiscIdValue(const char* text, size_t size, uint32_t* value)
{
    size_t n = CddbFieldLength(text, size);
    if (n == 0 || n > 8 || n == size)
        return false;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    *value = v;
    return true;
}

std::string CddbCacheKeyText(int cacheKey)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(cacheKey));
    return text;
}

bool cddb_cache_has_disc(CddbProfile& profile, const char* key)
{
    // A count the cache cannot describe (a hand-edited or foreign file) would
    // make a record with more tracks than a disc can hold.
    int tracks = profile.GetInt(key, "NUMTRACKS", 0);
    return tracks >= 1 && tracks <= CDDB_MAX_TRACKS;
}

int cddb_cache_to_xmcd(CddbProfile& profile, CddbMatch* match, char* buffer, int size)
{
    if (size < 1 || !CddbIsToken(match->discId, sizeof match->discId))
        return CDDB_FAILURE;
    const std::string section(match->discId);
    if (!cddb_cache_has_disc(profile, section.c_str()))
        return CDDB_FAILURE;
    const int tracks = profile.GetInt(section.c_str(), "NUMTRACKS", 0);

    const std::string artist = profile.GetString(section.c_str(), "ARTIST", "");
    const std::string title = profile.GetString(section.c_str(), "TITLE", "");
    const std::string genre = profile.GetString(section.c_str(), "genre", "");

    std::string record;
    for (const char* line : kHeaderLines)
        record += std::string(line) + "\r\n";
    for (int i = 0; i < tracks; ++i)
        record += "#\t0\r\n";
    for (const char* line : kTrailerLines)
        record += std::string(line) + "\r\n";
    record += XmcdLines("DTITLE", artist.substr(0, sizeof match->artist - 1) + " / " +
                                      title.substr(0, sizeof match->title - 1));
    for (int i = 0; i < tracks; ++i) {
        char key[16];
        char fallback[32];
        std::snprintf(key, sizeof key, "%d", i);
        std::snprintf(fallback, sizeof fallback, "Track %d", i + 1);
        std::string name = profile.GetString(section.c_str(), key, fallback);
        // An empty title line would make the whole record unreadable.
        if (name.empty())
            name = fallback;
        record += XmcdLines("TTITLE" + std::string(key), name);
    }
    // A record cut short would pass for the whole disc, with tracks missing;
    // the online read refuses one that does not fit, and so does the cache.
    if (record.size() >= static_cast<size_t>(size))
        return CDDB_FAILURE;
    std::memcpy(buffer, record.c_str(), record.size() + 1);
    CddbCopyText(match->category, sizeof match->category, ValidGenre(genre) ? genre.c_str() : "rock");
    match->exact = 1;
    CddbCopyText(match->artist, sizeof match->artist, artist.c_str());
    CddbCopyText(match->title, sizeof match->title, title.c_str());
    return CDDB_SUCCESS;
}

void cddb_xmcd_to_cache(CddbProfile& profile, const CddbMatch* match, const char* record)
{
    uint32_t discId;
    int cacheKey;
    int tracks;
    if (!CddbDiscIdValue(match->discId, sizeof match->discId, &discId) ||
        !cddb_find_memo(discId, &cacheKey, &tracks))
        return;
    const std::string section = CddbCacheKeyText(cacheKey);
    const std::string artist(match->artist, CddbFieldLength(match->artist, sizeof match->artist));
    const std::string title(match->title, CddbFieldLength(match->title, sizeof match->title));
    const std::string genre(match->category, CddbFieldLength(match->category, sizeof match->category));
    // Every value becomes a line of the cache file: one with a line break
    // inside would plant sections and keys for other discs.
    if (!CddbIsPlainText(artist.data(), artist.size()) || !CddbIsPlainText(title.data(), title.size()) ||
        !ValidGenre(genre))
        return;

    // A title may continue over several lines with the same number.
    std::map<int, std::string> titles;
    for (const char* p = record; *p;) {
        const char* end = std::strchr(p, '\n');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string line(p, n);
        p += n + (end ? 1 : 0);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kRecordLineChars)
            line.resize(kRecordLineChars);
        size_t equals = line.find('=');
        int track;
        if (line.compare(0, 6, "TTITLE") != 0 || line.size() <= 6 || equals == std::string::npos ||
            !TrackKey(line.substr(6, equals - 6), &track) || !CddbIsPlainText(line.data(), line.size()))
            continue;
        std::string& text = titles[track];
        text += line.substr(equals + 1);
        if (text.size() > kProfileValueSize - 1)
            text.resize(kProfileValueSize - 1);
    }

    char count[16];
    std::snprintf(count, sizeof count, "%d", tracks);
    profile.WriteString(section.c_str(), "EntryType", "1");
    profile.WriteString(section.c_str(), "artist", artist.c_str());
    profile.WriteString(section.c_str(), "title", title.c_str());
    profile.WriteString(section.c_str(), "genre", genre.c_str());
    profile.WriteString(section.c_str(), "numtracks", count);
    for (const auto& entry : titles) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", entry.first);
        profile.WriteString(section.c_str(), key, entry.second.c_str());
    }
}
