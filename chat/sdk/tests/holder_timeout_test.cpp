// The holder's timed action: what a caller hears when the action ends in time, fails, outlives
// its span on the injected clock, or is still running at Dispose.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chat/sdk/holder/HolderTimeout.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

constexpr auto kGenerous = std::chrono::seconds(20);

// An action that blocks until the test opens it, and tells when it has started.
struct Gate {
    std::promise<void> started;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    HolderTimeout::Action Action() {
        return [this, opened = opened] {
            started.set_value();
            opened.wait();
        };
    }
};

bool Ready(const std::future<bool>& f, std::chrono::milliseconds wait = {}) {
    return f.wait_for(wait) == std::future_status::ready;
}

}  // namespace

TEST(HolderTimeoutTest, WithoutAnActionNothingRuns) {
    HolderTimeout timeout(std::make_shared<engine::ManualClock>());
    EXPECT_FALSE(timeout.DoWithTimeout(1));
    EXPECT_FALSE(timeout.mBoTimeout());
}

TEST(HolderTimeoutTest, AnActionThatEndsInTimeAnswersFalseAndOneThatFailsTrue) {
    auto clock = std::make_shared<engine::ManualClock>();
    HolderTimeout timeout(clock);
    int runs = 0;
    timeout.Do = [&] { ++runs; };
    EXPECT_FALSE(timeout.DoWithTimeout(5));
    EXPECT_FALSE(timeout.mBoTimeout());
    EXPECT_EQ(runs, 1);

    Mutex mutex;
    std::vector<std::string> warnings;
    const int listener = engine::Debug::AddMessageReceived(
        [&](const std::string& text, const std::string&, engine::LogKind type) {
            MutexLock lock(mutex);
            if (type == engine::LogKind::Warning) warnings.push_back(text);
        });
    timeout.Do = [] { throw std::runtime_error("socket gone"); };
    EXPECT_TRUE(timeout.DoWithTimeout(5));
    EXPECT_TRUE(timeout.mBoTimeout());
    engine::Debug::RemoveMessageReceived(listener);
    MutexLock lock(mutex);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "HolderTimeout err: socket gone"),
              warnings.end());
}

TEST(HolderTimeoutTest, TheSpanIsMeasuredOnTheInjectedClock) {
    auto clock = std::make_shared<engine::ManualClock>();
    HolderTimeout timeout(clock);
    Gate gate;
    timeout.Do = gate.Action();
    auto answer = std::async(std::launch::async, [&] { return timeout.DoWithTimeout(5); });
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerous), std::future_status::ready);
    clock->Advance(4.9);
    // Neither the action's end nor the span has come: the call cannot have answered.
    EXPECT_FALSE(Ready(answer));
    EXPECT_TRUE(timeout.mBoTimeout());
    clock->Advance(0.2);
    ASSERT_TRUE(Ready(answer, kGenerous));
    EXPECT_TRUE(answer.get());
    EXPECT_TRUE(timeout.mBoTimeout());
    gate.open.set_value();

    // The next call is a run of its own and ends in time.
    timeout.Do = [] {};
    EXPECT_FALSE(timeout.DoWithTimeout(5));
}

TEST(HolderTimeoutTest, DisposeEndsAWaitingCallAndRefusesLaterOnes) {
    auto clock = std::make_shared<engine::ManualClock>();
    HolderTimeout timeout(clock);
    Gate gate;
    timeout.Do = gate.Action();
    auto answer = std::async(std::launch::async, [&] { return timeout.DoWithTimeout(60); });
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerous), std::future_status::ready);
    timeout.Dispose();
    ASSERT_TRUE(Ready(answer, kGenerous));
    EXPECT_TRUE(answer.get());
    gate.open.set_value();

    int runs = 0;
    timeout.Do = [&] { ++runs; };
    EXPECT_TRUE(timeout.DoWithTimeout(5));
    EXPECT_EQ(runs, 0);
}
