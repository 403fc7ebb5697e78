#pragma once

#include <functional>

namespace vorn::runtime {

// A locked FIFO of actions drained by an explicit Update on the thread that is to run them
// (once per frame on the main thread, by the host). Any thread may enqueue.
class ThreadManager {
public:
    static void RunInMainThread(std::function<void()> fun);
    // Runs until the queue is empty, including actions enqueued meanwhile. Each action runs
    // outside the lock and is caught on its own.
    static void Update();
    static size_t Pending();
};

}  // namespace vorn::runtime
