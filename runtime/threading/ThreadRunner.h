#pragma once

#include <functional>

namespace vorn::runtime {

// Starts a job on a pool thread or on a dedicated background thread of its own. A failing job
// is logged; it never ends the process.
class ThreadRunner {
public:
    static void RunShortLiving(std::function<void()> job);
    static void RunLongLiving(std::function<void()> job);
};

}  // namespace vorn::runtime
