// libFuzzer target: the member walk of a theme archive, over the inflated tar
// stream in memory; members go to memory, nothing is written to disk. Besides
// the sanitizers it checks that members are safe names with no more bytes than
// the archive had, that the members of an archive that unpacked, written into a
// new archive the way we write one, unpack again the same, and that the title
// read from that archive is its "title.txt"'s first line.
#include "TarFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

class MemoryStream : public TarStream {
public:
    explicit MemoryStream(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    int Read(unsigned char* data, unsigned size) override
    {
        size_t n = std::min<size_t>(size, bytes_.size() - at_);
        if (n == 0)
            return 0;
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }

private:
    const std::vector<unsigned char>& bytes_;
    size_t at_ = 0;
};

typedef std::vector<std::pair<std::string, std::string>> Members;

class MemorySink : public TarMemberSink {
public:
    int Open(const std::string& base) override
    {
        Check(!open_ && IsSafeEntryName(base));
        open_ = true;
        members.emplace_back(base, std::string());
        return kTarOk;
    }
    int Write(const unsigned char* data, unsigned size) override
    {
        Check(open_ && size > 0);
        members.back().second.append(reinterpret_cast<const char*>(data), size);
        return kTarOk;
    }
    int Close() override
    {
        Check(open_);
        open_ = false;
        return kTarOk;
    }
    Members members;

private:
    bool open_ = false;
};

int Unpack(const std::vector<unsigned char>& bytes, Members* members, std::vector<std::string>* failed)
{
    MemoryStream in(bytes);
    MemorySink out;
    int result = UnpackTarStream(in, out, failed);
    *members = out.members;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> archive(data, data + size);
    Members members;
    std::vector<std::string> failed;
    const int result = Unpack(archive, &members, &failed);
    size_t total = 0;
    for (const auto& member : members)
        total += kTarBlock + member.second.size();
    Check(total <= size);
    Check(result == kTarOk ? failed.empty() : failed.size() <= 1);
    std::string title;
    {
        MemoryStream in(archive);
        ReadTarThemeTitle(in, &title);
        Check(title.size() <= 8192 && title.find('\n') == std::string::npos);
    }
    if (result != kTarOk)
        return 0;

    // The members again, as our writer lays them out.
    std::vector<unsigned char> rewritten;
    for (const auto& member : members) {
        unsigned char header[kTarBlock];
        if (!MakeTarHeader(header, member.first, member.second.size(), 0))
            return 0;  // a 100-character name: the writer refuses it
        rewritten.insert(rewritten.end(), header, header + kTarBlock);
        rewritten.insert(rewritten.end(), member.second.begin(), member.second.end());
        rewritten.resize(rewritten.size() + TarPadding(member.second.size()), 0);
    }
    rewritten.resize(rewritten.size() + 10 * kTarBlock, 0);
    Members again;
    failed.clear();
    Check(Unpack(rewritten, &again, &failed) == kTarOk);
    Check(again == members);

    // There the title is the first line of the first "title.txt" with bytes.
    std::string expected;
    for (const auto& member : members) {
        std::string lower = member.first;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower == "title.txt" && !member.second.empty()) {
            expected = member.second.substr(0, 8192);
            expected = expected.substr(0, expected.find('\n'));
            expected = expected.substr(0, expected.find('\r'));
            break;
        }
    }
    MemoryStream in(rewritten);
    Check(ReadTarThemeTitle(in, &title) == kTarOk && title == expected);
    return 0;
}
