#include "VobPlugin.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VobReader.h"

namespace {

using kova::vob::kAc3FramePcmBytes;
using kova::vob::VobReader;

constexpr char kVersionText[] = "vob ac3 mpg m2v";
// Longest path taken from the host; longer ones are refused, never cut.
constexpr size_t kMaxPath = 4096;

// One run of the host. The lock is held by every call that touches the input, so
// piEndReading from another thread waits for a piGetData in progress and then
// closes; a closed session answers every later call with nothing.
struct Session {
    std::mutex lock;
    std::string path;
    VobReader reader;
    bool started = false;
    bool ended = false;
    std::vector<uint8_t> pcm = std::vector<uint8_t>(kAc3FramePcmBytes);
    int pcmAt = 0, pcmEnd = 0;
    int bytesPerSecond = 0;

    // The next frame into the PCM buffer; false, and the end noted, when none is left.
    bool DecodeNext() {
        if (ended || !reader.DecodeFrame(reinterpret_cast<int16_t*>(pcm.data()))) {
            ended = true;
            pcmAt = pcmEnd = 0;
            return false;
        }
        pcmAt = 0;
        pcmEnd = kAc3FramePcmBytes;
        return true;
    }
    void Close() {
        reader.Close();
        started = false;
        ended = true;
        pcmAt = pcmEnd = 0;
    }
};

class Sessions {
public:
    int Add(std::shared_ptr<Session> s) {
        std::lock_guard<std::mutex> guard(lock_);
        do {
            next_ = next_ >= 0x7fffffff ? 1 : next_ + 1;
        } while (map_.count(next_));
        map_[next_] = std::move(s);
        return next_;
    }
    std::shared_ptr<Session> Find(int handle) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = map_.find(handle);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Session> Remove(int handle) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = map_.find(handle);
        if (it == map_.end()) return nullptr;
        auto s = std::move(it->second);
        map_.erase(it);
        return s;
    }

private:
    std::mutex lock_;
    std::map<int, std::shared_ptr<Session>> map_;
    int next_ = 0;
};

Sessions& AllSessions() {
    static Sessions sessions;
    return sessions;
}

// The plug-in only reads; its writer and tag entry points do nothing.
int NothingToDo() { return 0; }

int EndRun(int handle) {
    std::shared_ptr<Session> s = AllSessions().Remove(handle);
    if (s) {
        std::lock_guard<std::mutex> guard(s->lock);
        s->Close();
    }
    return 0;
}

}  // namespace

KOVA_PI_API int piVersion(char* name, char* extensions, int* a, int* b, int* c) {
    if (name) std::memcpy(name, kVersionText, sizeof kVersionText);
    if (extensions) std::memcpy(extensions, kVersionText, sizeof kVersionText);
    for (int* v : {a, b, c}) {
        if (v) *v = 1;
    }
    return 0;
}

KOVA_PI_API int piNewFile(int* handle, const char* path, const char* type) {
    if (!handle || !path) return -1;
    const size_t length = strnlen(path, kMaxPath);
    if (length == 0 || length == kMaxPath) return -1;
    auto s = std::make_shared<Session>();
    s->path.assign(path, length);
    *handle = AllSessions().Add(std::move(s));
    return 0;
}

KOVA_PI_API int piGetMediaInfo(int handle, PluginWaveFormat* format, int* seconds) {
    std::shared_ptr<Session> s = AllSessions().Find(handle);
    if (!s || !format || !seconds) return -1;
    std::lock_guard<std::mutex> guard(s->lock);
    // On the heap: the decoder's state is too big for a host thread's stack frame.
    auto probe = std::make_unique<VobReader>();
    if (!probe->Open(s->path)) return -1;
    format->channels = 2;
    format->samplesPerSec = static_cast<uint32_t>(probe->SampleRate());
    format->bitsPerSample = 16;
    format->avgBytesPerSec = static_cast<uint32_t>(probe->SampleRate() * 4);
    s->bytesPerSecond = probe->SampleRate() * 4;
    *seconds = static_cast<int>(probe->DurationSeconds());
    return 0;
}

KOVA_PI_API int piStartReader(int handle, int flag) {
    std::shared_ptr<Session> s = AllSessions().Find(handle);
    if (!s) return -1;
    std::lock_guard<std::mutex> guard(s->lock);
    s->Close();
    s->ended = false;
    if (!s->reader.Open(s->path)) return -1;
    s->bytesPerSecond = s->reader.SampleRate() * 4;
    if (!s->DecodeNext()) {
        s->Close();
        return -1;
    }
    s->started = true;
    return 0;
}

KOVA_PI_API int piGetData(int handle, void* buffer, int size) {
    std::shared_ptr<Session> s = AllSessions().Find(handle);
    if (!s || !buffer || size <= 0) return 0;
    std::lock_guard<std::mutex> guard(s->lock);
    if (!s->started) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int delivered = 0;
    while (delivered < size) {
        if (s->pcmAt == s->pcmEnd && !s->DecodeNext()) break;
        const int n = std::min(size - delivered, s->pcmEnd - s->pcmAt);
        std::memcpy(out + delivered, s->pcm.data() + s->pcmAt, static_cast<size_t>(n));
        s->pcmAt += n;
        delivered += n;
    }
    // The last bytes of the file are delivered; 0 only when nothing is left.
    return delivered;
}

KOVA_PI_API int piSeek(int handle, int offset) {
    std::shared_ptr<Session> s = AllSessions().Find(handle);
    if (!s || offset < 0) return 0;
    std::lock_guard<std::mutex> guard(s->lock);
    if (!s->started || s->bytesPerSecond <= 0) return 0;
    s->ended = false;
    if (!s->reader.SeekSeconds(static_cast<double>(offset) / s->bytesPerSecond) ||
        !s->DecodeNext()) {
        // The input stays open: a later seek or piEndReading closes it once.
        s->ended = true;
        return 0;
    }
    return offset;
}

KOVA_PI_API int piEndReading(int handle, int flag) { return EndRun(handle); }
KOVA_PI_API int piEndWriting(int handle, int flag) { return EndRun(handle); }

KOVA_PI_API int piClose(int handle) { return NothingToDo(); }
KOVA_PI_API int piGetMetaData(int handle, void* tag, int kind) { return NothingToDo(); }
KOVA_PI_API int piInitReader(int handle, int flag) { return NothingToDo(); }
KOVA_PI_API int piInitWriter(int handle, PluginWaveFormat* in, PluginWaveFormat* out, int flag) {
    return NothingToDo();
}
KOVA_PI_API int piSetMetaData(int handle, void* tag, int kind) { return NothingToDo(); }
KOVA_PI_API int piStartWriter(int handle) { return NothingToDo(); }
KOVA_PI_API int piWriteData(int handle, int16_t* words, int count) { return NothingToDo(); }
