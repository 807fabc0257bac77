// The memory of a 32-bit process, in a 64-bit test: this test program's
// operator new counts what is live and, inside a limit's scope, refuses with
// std::bad_alloc whatever would take the live total past the limit, as a
// 32-bit process with its 2 GB does. The scope also keeps the highest total
// seen, so a test can say how much a load asked for.
#pragma once

#include <cstdint>

class AllocationLimit {
public:
    explicit AllocationLimit(uint64_t limit);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // The most that was live at once since the scope began, above what was
    // live when it began.
    uint64_t PeakGrowth() const;
    // Allocations the limit refused in the scope.
    uint64_t Refused() const;
    // What is live now: a limit a little above it starves what comes next.
    static uint64_t Live();

private:
    uint64_t base_;
    uint64_t refusedBefore_;
};
