#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "chat/connection/timer/CsdkConnTimer.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace vorn::chat::test {

// Stands where the SDK worker thread does: jobs wait until the test runs them, on the test's
// own thread, in the order they were handed over.
class ManualWorker {
public:
    CsdkConnTimer::JobRunner Runner() {
        return [this](std::function<void()> job) { jobs_.push_back(std::move(job)); };
    }
    // Runs what is queued, including jobs queued by those jobs; answers how many ran.
    int RunAll() {
        int ran = 0;
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.erase(jobs_.begin());
            job();
            ++ran;
        }
        return ran;
    }
    size_t Pending() const { return jobs_.size(); }

private:
    std::vector<std::function<void()>> jobs_;
};

// An engine on a ManualClock whose frames come every `step` seconds; after each frame the
// worker's jobs run.
struct ManualFrames {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    ManualWorker worker;

    void Frame(double step = 0.1) {
        clock->Advance(step);
        engine.RunFrame();
        worker.RunAll();
    }
    // Frames until `seconds` have passed or the predicate holds; true if it held.
    bool FramesFor(double seconds, const std::function<bool()>& until = nullptr,
                   double step = 0.1) {
        const double end = clock->Now() + seconds - 1e-9;
        while (clock->Now() < end) {
            Frame(step);
            if (until && until()) return true;
        }
        return false;
    }
};

}  // namespace vorn::chat::test
