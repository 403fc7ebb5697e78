#pragma once

// For a test that waits on another thread (not the coroutine instruction of the same name): true
// once ready() holds, false when the timeout passes first. The default timeout is generous on
// purpose: a loaded machine may be slow, and a wait that ends early fails a sound test. Checks
// often at first, then every millisecond.

#include <chrono>
#include <thread>

namespace vorn::testing {

template <class Predicate>
bool WaitUntil(Predicate&& ready, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int round = 0;; ++round) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return ready();
        if (round < 100)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace vorn::testing
