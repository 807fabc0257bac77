// libFuzzer target: a disc of the CD Player cache read back as an xmcd record.
// The first byte picks the caller's buffer size; the rest is "cdplayer.ini"
// text, read as the private-profile functions read it, and the record is made
// for its first section. A record that fits stays inside the buffer, and taken
// into the cache again (as a fetched record is) and read back, gives the same
// record: texts may not be lost or changed on the way.
#include "CddbCore.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Keys are found without regard to case, the first of a name counts, values
// come back trimmed and at most kProfileValueSize - 1 characters long.
class IniProfile : public CddbProfile {
public:
    int GetInt(const char* section, const char* key, int fallback) override
    {
        auto it = values.find(Name(section, key));
        return it == values.end() ? fallback : std::atoi(it->second.c_str());
    }
    std::string GetString(const char* section, const char* key, const char* fallback) override
    {
        auto it = values.find(Name(section, key));
        return (it == values.end() ? std::string(fallback) : it->second).substr(0, kProfileValueSize - 1);
    }
    void WriteString(const char* section, const char* key, const char* value) override
    {
        values[Name(section, key)] = value;
    }
    // The text's sections and keys; the first section's name is returned.
    std::string Read(const std::string& text)
    {
        std::string first, section;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = Trim(text.substr(start, end - start));
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line = Trim(line.substr(0, line.size() - 1));
            if (line.size() >= 2 && line[0] == '[' && line.find(']') != std::string::npos) {
                section = Trim(line.substr(1, line.find(']') - 1));
                if (first.empty())
                    first = section;
                continue;
            }
            size_t equals = line.find('=');
            if (section.empty() || equals == std::string::npos || equals == 0)
                continue;
            values.emplace(Name(section.c_str(), Trim(line.substr(0, equals)).c_str()), Trim(line.substr(equals + 1)));
        }
        return first;
    }
    // Every value of the section is plain text (what the cache takes from a record).
    bool PlainSection(const std::string& section) const
    {
        const std::string prefix = Lower(section) + "|";
        for (const auto& entry : values)
            if (entry.first.compare(0, prefix.size(), prefix) == 0 &&
                !CddbIsPlainText(entry.second.data(), entry.second.size()))
                return false;
        return true;
    }

private:
    static std::string Name(const char* section, const char* key) { return Lower(section) + "|" + Lower(key); }
    std::map<std::string, std::string> values;
};

template <size_t N>
bool Terminated(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const int kSizes[] = {1, 64, 300, 1024, 4096, 16384, 65536, 200};
    const int room = kSizes[data[0] & 7];
    IniProfile cache;
    // Names reach the cache as C strings.
    const std::string section = cache.Read(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)).c_str();
    if (section.empty() || section.size() >= sizeof(CddbMatch::discId))
        return 0;

    CddbMatch match = {};
    std::strcpy(match.category, "cdplayerini");
    std::strcpy(match.discId, section.c_str());
    std::unique_ptr<char[]> record(new char[size_t(room)]);
    if (cddb_cache_to_xmcd(cache, &match, record.get(), room) != CDDB_SUCCESS)
        return 0;
    const size_t length = std::strlen(record.get());
    Check(length < size_t(room));
    Check(Terminated(match.category) && Terminated(match.artist) && Terminated(match.title));
    Check(CddbIsToken(match.category, sizeof match.category));
    if (!cache.PlainSection(section))
        return 0;
    Check(CddbIsPlainRecord(record.get()));

    // The record as an online read brings it, for the disc the ring remembers.
    const int key = 0x1234 + (data[0] >> 3);
    const int tracks = cache.GetInt(section.c_str(), "NUMTRACKS", 0);
    CddbResetRing();
    cddb_remember_query(key, 0x0800f302u, tracks);
    CddbMatch fetched = match;
    std::strcpy(fetched.discId, "0800f302");
    IniProfile again;
    cddb_xmcd_to_cache(again, &fetched, record.get());

    CddbMatch reread = {};
    std::strcpy(reread.discId, CddbCacheKeyText(key).c_str());
    std::unique_ptr<char[]> second(new char[size_t(room)]);
    Check(cddb_cache_to_xmcd(again, &reread, second.get(), room) == CDDB_SUCCESS);
    Check(std::strcmp(record.get(), second.get()) == 0);
    Check(std::strcmp(match.category, reread.category) == 0 && std::strcmp(match.artist, reread.artist) == 0 &&
          std::strcmp(match.title, reread.title) == 0);
    return 0;
}
