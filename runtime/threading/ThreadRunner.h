#pragma once

#include <functional>

namespace vorn::runtime {

// Starts a job on a pool thread or on a dedicated background thread of its own. A failing job
// is logged; it never ends the process.
class ThreadRunner {
public:
    // False (and a console error) when the pool refuses the job: it is not run.
    static bool RunShortLiving(std::function<void()> job);
    static void RunLongLiving(std::function<void()> job);
};

}  // namespace vorn::runtime
