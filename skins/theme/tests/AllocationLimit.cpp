/*
 * Replaces global operator new and delete with counted versions. The forms defined here allocate
 * through Take, which checks the limit, and release through Give, which subtracts the size stored
 * in front of the block. An AllocationLimit object only sets and reads these shared counters, so
 * one scope at a time can be in force, and its end lifts the limit altogether.
 */
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_live{0};
std::atomic<uint64_t> g_peak{0};
std::atomic<uint64_t> g_limit{UINT64_MAX};
std::atomic<uint64_t> g_refused{0};

// Each block carries its size in front, so that delete can count it.
constexpr size_t kHead = 16;

void* Take(size_t size)
{
    uint64_t live = g_live.load();
    // The limit applies to the whole live total: with 100 bytes live and a limit of 150, a request
    // for 60 is refused. Comparing size alone first stops a huge request from wrapping the sum
    // below a scope's limit.
    if (size > g_limit.load() || live + size > g_limit.load() || size > SIZE_MAX - kHead) {
        ++g_refused;
        return nullptr;
    }
    void* block = std::malloc(size + kHead);
    if (!block)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    uint64_t now = g_live += size;
    uint64_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a total at
    // least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHead;
}

void Give(void* p)
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHead;
    g_live -= *static_cast<size_t*>(block);
    std::free(block);
}

void* TakeOrThrow(size_t size)
{
    void* p = Take(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

AllocationLimit::AllocationLimit(uint64_t limit) : base_(g_live.load()), refusedBefore_(g_refused.load())
{
    g_peak = base_;
    g_limit = limit;
}

AllocationLimit::~AllocationLimit() { g_limit = UINT64_MAX; }

uint64_t AllocationLimit::PeakGrowth() const
{
    uint64_t peak = g_peak.load();
    return peak > base_ ? peak - base_ : 0;
}

uint64_t AllocationLimit::Refused() const { return g_refused.load() - refusedBefore_; }

uint64_t AllocationLimit::Live() { return g_live.load(); }

void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size ? size : 1); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
// The size argument is ignored, as Give uses the one Take stored.
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
