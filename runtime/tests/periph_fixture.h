#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"

namespace vorn::runtime::testing {

// An engine on a manual clock that the test pumps itself.
struct EngineFixture : ::testing::Test {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    engine::LogCapture log;

    void Frame(double seconds = 1.0 / 30) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
    // Pumps frames of `step` seconds until the predicate holds (real-time bound for work that
    // runs on pool threads).
    bool FramesUntil(const std::function<bool()>& pred, double step = 1.0 / 30,
                     double timeout = 10) {
        return engine.RunUntil(
            [&] {
                if (pred()) return true;
                clock->Advance(step);
                return false;
            },
            timeout);
    }
};

}  // namespace vorn::runtime::testing
