// libFuzzer target: the member walk of a tar archive, flat as for themes and
// as a tree as for the uncompress dialog, over the inflated tar stream in
// memory; members go to memory, nothing is written to disk. Besides the
// sanitizers it checks that members are safe names (every folder level of a
// tree) with no more bytes than the limits let through (a sparse member
// unpacks to more than the archive holds), that the members of an
// archive that unpacked, written into a new archive the way we write one,
// unpack again the same, and that the title read from that archive is its
// "title.txt"'s first line.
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

// What a walk here may unpack: small enough for the fuzzer's memory.
UnpackLimits FuzzLimits()
{
    UnpackLimits limits;
    limits.maxBytes = 4u << 20;
    limits.maxEntries = 4096;
    return limits;
}

// The members' data together, and whether their headers fit the archive.
void CheckSizes(const Members& members, size_t archiveSize)
{
    size_t data = 0;
    for (const auto& member : members)
        data += member.second.size();
    Check(data <= FuzzLimits().maxBytes);
    Check(members.size() * kTarBlock <= archiveSize);
}

// Every "\\"-separated level of the name is a safe entry name.
bool SafePath(const std::string& name)
{
    size_t start = 0;
    for (;;) {
        size_t end = name.find('\\', start);
        if (!IsSafeEntryName(name.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

class MemorySink : public TarMemberSink {
public:
    explicit MemorySink(bool tree) : tree_(tree) {}
    int Open(const std::string& name) override
    {
        Check(!open_ && (tree_ ? SafePath(name) : IsSafeEntryName(name)));
        open_ = true;
        members.emplace_back(name, std::string());
        return kTarOk;
    }
    int MakeFolder(const std::string& name) override
    {
        Check(tree_ && !open_ && SafePath(name));
        members.emplace_back(name + "\\", std::string());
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
    bool tree_;
    bool open_ = false;
};

int Unpack(const std::vector<unsigned char>& bytes, Members* members, std::vector<std::string>* failed)
{
    MemoryStream in(bytes);
    MemorySink out(false);
    int result = UnpackTarStream(in, out, failed, FuzzLimits());
    *members = out.members;
    return result;
}

int UnpackTree(const std::vector<unsigned char>& bytes, Members* members, TarRefusedList* refused)
{
    MemoryStream in(bytes);
    MemorySink out(true);
    std::vector<std::string> failed;
    int result = UnpackTarTree(in, out, &failed, refused, FuzzLimits());
    Check(result == kTarOk ? failed.empty() : failed.size() <= 1);
    *members = out.members;
    return result;
}

// A tree's members written again our way (folders and long names included)
// unpack again the same, nothing left out.
void CheckTreeRewrite(const std::vector<unsigned char>& archive, size_t size)
{
    Members members;
    TarRefusedList refused;
    if (UnpackTree(archive, &members, &refused) != kTarOk)
        return;
    CheckSizes(members, size);
    Check(refused.listed.size() <= refused.total && refused.listed.size() <= TarRefusedList::kListed);
    std::vector<unsigned char> rewritten;
    for (const auto& member : members) {
        std::string name = member.first;
        for (char& c : name)
            c = c == '\\' ? '/' : c;
        std::vector<unsigned char> headers;
        Check(MakeTarMemberHeaders(name, member.second.size(), 0, &headers));
        rewritten.insert(rewritten.end(), headers.begin(), headers.end());
        rewritten.insert(rewritten.end(), member.second.begin(), member.second.end());
        rewritten.resize(rewritten.size() + TarPadding(member.second.size()), 0);
    }
    rewritten.resize(rewritten.size() + 2 * kTarBlock, 0);
    Members again;
    TarRefusedList none;
    Check(UnpackTree(rewritten, &again, &none) == kTarOk);
    Check(again == members && none.total == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> archive(data, data + size);
    Members members;
    std::vector<std::string> failed;
    const int result = Unpack(archive, &members, &failed);
    CheckSizes(members, size);
    Check(result == kTarOk ? failed.empty() : failed.size() <= 1);
    CheckTreeRewrite(archive, size);
    std::string title;
    {
        MemoryStream in(archive);
        ReadTarThemeTitle(in, &title, FuzzLimits());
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
    Check(ReadTarThemeTitle(in, &title, FuzzLimits()) == kTarOk && title == expected);
    return 0;
}
