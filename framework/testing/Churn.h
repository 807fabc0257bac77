// Another program at work beside a test: a step run on and on, on a thread of
// its own, until the object goes (also when the test returns at a failed
// assertion, which would otherwise leave a joinable thread behind).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "Pump.h"

class Churn {
public:
    explicit Churn(std::function<void()> step)
        : thread_([this, step = std::move(step)] {
              while (!done_) {
                  step();
                  ++steps_;
              }
          })
    {
    }
    ~Churn()
    {
        done_ = true;
        thread_.join();
    }
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;

    long Steps() const { return steps_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<long> steps_{0};
    std::thread thread_;
};

// The ticks a 10 ms thread timer gives while `step` runs on and on beside the
// thread, until `want` have come or ms ran out; -1 when the churn did not
// begin within ms. Counted from the churn's first step: on a busy machine its
// thread can start after every tick has come, and a window that was never
// pressed proves nothing.
inline int TimerTicksWhileChurning(std::function<void()> step, int want, DWORD ms)
{
    Churn churn(std::move(step));
    if (!PumpUntil([&] { return churn.Steps() > 0; }, ms))
        return -1;
    return ::TimerTicksWithin(10, want, ms);
}
