#pragma once

#include <functional>

namespace vorn::runtime {

// A locked FIFO of actions drained by an explicit Update on the thread that is to run them
// (once per frame on the main thread, by the host). Any thread may enqueue.
class ThreadManager {
public:
    static void RunInMainThread(std::function<void()> fun);
    // Runs what is queued, and what its actions enqueue on this thread meanwhile; what other
    // threads enqueue meanwhile waits for the next call. Each action runs outside the lock and
    // is caught on its own.
    static void Update();
    static size_t Pending();
};

}  // namespace vorn::runtime
