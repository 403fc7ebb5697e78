/*
 * Shows that a Task completes whether its coroutine resolves it, throws, returns without answering
 * or loses its owner. StartTask hands the task to the coroutine, and RunFrames moves the waiting
 * steps on.
 */
#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/SceneObject.h"

using namespace vorn::engine;

namespace {

Coroutine Twice(int input, Task<int> result) {
    co_await NextFrame{};
    result->Resolve(input * 2);
}

Coroutine Throws(Task<int> /*result*/) {
    co_await NextFrame{};
    throw std::runtime_error("broken step");
}

Coroutine Silent(Task<int> /*result*/) {
    co_return;
}

Coroutine SumOfTwo(int a, int b, Task<int> result) {
    // Both are started before either is awaited, so they share the same frame wait. For 2 and 3
    // the results are 4 and 6, which gives 10.
    auto x = StartTask<int>(nullptr, [a](Task<int> r) { return Twice(a, r); });
    auto y = StartTask<int>(nullptr, [b](Task<int> r) { return Twice(b, r); });
    int sx = co_await x;  // both run at once
    int sy = co_await y;
    result->Resolve(sx + sy);
}

struct Holder : Component {};

}  // namespace

TEST(TaskTest, ValuesFailuresAndAbandonedStepsAllComplete) {
    Engine engine(std::make_shared<ManualClock>());

    auto sum = StartTask<int>(nullptr, [](Task<int> r) { return SumOfTwo(2, 3, r); });
    EXPECT_FALSE(sum->isDone());
    engine.RunFrames(3);
    ASSERT_TRUE(sum->isDone());
    EXPECT_EQ(sum->value(), 10);

    auto failing = StartTask<int>(nullptr, [](Task<int> r) { return Throws(r); });
    engine.RunFrames(2);
    ASSERT_TRUE(failing->failed());
    // Reading the value of a failed task throws the coroutine's own exception.
    EXPECT_THROW((void)failing->value(), std::runtime_error);

    // A step that returns without answering, and one whose owner goes away, still complete.
    auto silent = StartTask<int>(nullptr, [](Task<int> r) { return Silent(r); });
    // Silent never waits for a frame, so the task has already failed without RunFrames.
    EXPECT_TRUE(silent->failed());
    auto go = SceneObject::Create("owner");
    auto owner = go->Attach<Holder>();
    auto owned = StartTask<int>(owner.get(), [](Task<int> r) { return Twice(1, r); });
    // Destroyed while Twice still waits for its frame, so Resolve is never reached.
    engine.Destroy(go.get());
    engine.RunFrames(2);
    EXPECT_TRUE(owned->failed());
}
