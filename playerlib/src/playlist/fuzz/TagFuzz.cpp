// libFuzzer target: the tags of a media file, the input as the whole file. The
// ID3v2 walk at its start (every version, footers, consecutive tags, false
// headers, size bytes with the high bit set) and the ID3v1 block at its end.
// Besides the sanitizers it checks that the audio span lies inside the file,
// that a tag put in front moves the span by exactly its length, and that an
// ID3v1 block merged twice leaves what merging it once left.
#include "AudioSpan.h"
#include "MP3ID3v1.h"
#include "PlayListItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

struct Bytes {
    std::vector<uint8_t> data;
    int headerReads = 0;
};

size_t ReadBytes(void* source, int64_t offset, uint8_t* buffer, size_t count)
{
    Bytes* bytes = static_cast<Bytes*>(source);
    Check(offset >= 0);
    if (count == 10)
        ++bytes->headerReads;
    if (size_t(offset) >= bytes->data.size())
        return 0;
    size_t n = std::min(count, bytes->data.size() - size_t(offset));
    std::memcpy(buffer, bytes->data.data() + offset, n);
    return n;
}

bool SameTexts(const TrackMetaData& a, const TrackMetaData& b)
{
    return a.artist == b.artist && a.album == b.album && a.title == b.title && a.genre == b.genre &&
           a.comment == b.comment && a.year == b.year && a.track == b.track;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes file;
    file.data.assign(data, data + size);
    const int64_t length = int64_t(size);
    int64_t start = -1, end = -1;
    FindAudioSpanIn(ReadBytes, &file, length, &start, &end);
    Check(0 <= start && start <= end && end <= length);
    Check(end == length || (end == length - 128 && std::memcmp(data + end, "TAG", 3) == 0));
    Check(start == 0 || std::memcmp(data, "ID3", 3) == 0);

    // A 2.4 tag with a footer in front: the walk steps over it first, unless the
    // file already had as many tags as the walk looks at.
    if (file.headerReads < 16) {
        const uint8_t payload = data && size ? data[0] : 0;
        std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, uint8_t(payload & 0x7F)};
        tag.resize(tag.size() + 128 + tag[9], 0);
        const uint8_t footer[10] = {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 1, tag[9]};
        tag.insert(tag.end(), footer, footer + 10);
        Bytes longer;
        longer.data = tag;
        longer.data.insert(longer.data.end(), data, data + size);
        int64_t start2 = -1, end2 = -1;
        FindAudioSpanIn(ReadBytes, &longer, int64_t(longer.data.size()), &start2, &end2);
        const int64_t moved = int64_t(tag.size());
        Check(start2 == start + moved && end2 == end + moved);
    }

    if (size < kId3v1BlockSize)
        return 0;
    uint8_t block[kId3v1BlockSize];
    std::memcpy(block, data + size - kId3v1BlockSize, kId3v1BlockSize);
    // Texts already known, of the lengths the first bytes say.
    TrackMetaData known;
    known.artist.assign(data[0] % 40, 'a');
    known.title.assign(size > 1 ? data[1] % 40 : 0, 't');
    TrackMetaData once = known;
    const bool merged = MergeId3v1Block(block, &once);
    Check(merged == (std::memcmp(block, "TAG", 3) == 0));
    if (!merged) {
        Check(SameTexts(once, known));
        return 0;
    }
    for (const std::string* text : {&once.artist, &once.album, &once.title, &once.comment}) {
        Check(text->find('\0') == std::string::npos);
        Check(text->size() <= 30 || text == &once.artist || text == &once.title);
    }
    Check(once.artist.size() >= known.artist.size() && once.title.size() >= known.title.size());
    Check(once.year >= 0 && once.year <= 9999 && once.track >= 0 && once.track <= 255);
    TrackMetaData twice = once;
    Check(MergeId3v1Block(block, &twice));
    Check(SameTexts(once, twice));
    return 0;
}
