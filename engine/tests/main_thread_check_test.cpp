#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/AssetPackages.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRefreshList.h"

namespace vorn::engine::main_thread_check {
// From a translation unit built as a release build is (main_thread_check_release.cpp): how
// often the release form of the check evaluated its argument.
int ReleaseCheckEvaluations();
}  // namespace vorn::engine::main_thread_check

namespace {

using namespace vorn::engine;

// Main-thread-only operations of several classes, called from a worker: a debug build stops
// with a report that names the operation; the main thread may call them all.
TEST(MainThreadCheckTest, MainThreadOnlyOperationsStopADebugBuildOffTheMainThread) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine engine;
    auto object = SceneObject::Create("held");
    auto transform = Transform::Of(*object);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Transform::SetPosition",
         [&] {
             transform->SetPosition({1, 2, 3});
         }},
        {"Canvas::AddWillRenderCanvases",
         [] { ui::Canvas::RemoveWillRenderCanvases(ui::Canvas::AddWillRenderCanvases([] {})); }},
        {"CanvasRefreshList::PerformUpdate", [] { ui::CanvasRefreshList::PerformUpdate(); }},
        {"AssetPackages::TryGetPackage", [] { (void)assets::AssetPackages::TryGetPackage("x"); }},
        {"Input::touchCount", [] { (void)Input::touchCount(); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_DEATH(std::thread(call).join(), std::string(name) + " called off the main thread")
            << name;
    }
    for (const auto& [name, call] : calls) call();
}

// While no engine runs there is no main thread to hold a caller to.
TEST(MainThreadCheckTest, WithoutAnEngineAnyThreadPasses) {
    ASSERT_EQ(Engine::Current(), nullptr);
    bool passed = false;
    std::thread([&] {
        VORN_MAIN_THREAD_ONLY("Input::touchCount");
        passed = true;
    }).join();
    EXPECT_TRUE(passed);
}

TEST(MainThreadCheckTest, AReleaseBuildCompilesTheCheckToNothing) {
    EXPECT_EQ(vorn::engine::main_thread_check::ReleaseCheckEvaluations(), 0);
}

}  // namespace
