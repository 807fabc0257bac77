// Another program at work beside a test: a step run on and on, on a thread of
// its own, until the object goes (also when the test returns at a failed
// assertion, which would otherwise leave a joinable thread behind).
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

class Churn {
public:
    explicit Churn(std::function<void()> step)
        : thread_([this, step = std::move(step)] {
              while (!done_)
                  step();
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

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};
