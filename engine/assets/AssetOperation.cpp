/*
 * Runs asset operations on the main thread, one step per engine frame. StartOperation makes sure
 * the current engine has a driver component, runs the operation's start hook at once and lists the
 * operation only if it has not ended by then. The driver's Update steps the listed operations each
 * frame and drops those that are done. An exception from a start or step hook becomes the
 * operation's error text through FailureText instead of reaching the frame loop.
 */
#include "engine/assets/AssetOperation.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/assets/OperationSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::assets {
namespace {

// Running operations in start order; main thread only.
std::vector<std::shared_ptr<AssetOperation>>& Running() {
    static std::vector<std::shared_ptr<AssetOperation>> running;
    return running;
}

std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Steps the operations once per frame; kept across scene loads.
class AssetSystemDriver final : public Component {
protected:
    void Update() override { OperationSystem::Update(); }
};

// The driver of the current engine run; main thread.
uint64_t g_driverRun = 0;
std::weak_ptr<AssetSystemDriver> g_driver;

}  // namespace

const char* OperationStatusName(OperationStatus status) {
    switch (status) {
        case OperationStatus::None:
            return "None";
        case OperationStatus::Processing:
            return "Processing";
        case OperationStatus::Succeeded:
            return "Succeed";
        case OperationStatus::Failed:
            return "Failed";
    }
    return "None";
}

void AssetOperation::Succeed() {
    // The first ending stands: until ResetForRestart, a later Succeed, Fail or Abort returns here,
    // so OnEnded runs once per run.
    if (IsDone()) return;
    status_ = OperationStatus::Succeeded;
    progress_ = 1;
    error_.clear();
    OnEnded();
}

void AssetOperation::Fail(std::string error) {
    if (IsDone()) return;
    status_ = OperationStatus::Failed;
    error_ = std::move(error);
    OnEnded();
}

void AssetOperation::ResetForRestart() {
    status_ = OperationStatus::None;
    error_.clear();
    progress_ = 0;
    started_ = false;
}

void AssetOperation::Abort() {
    VORN_MAIN_THREAD_ONLY("AssetOperation::Abort");
    if (IsDone()) return;
    try {
        OnAbort();
    } catch (...) {
        Debug::LogError("asset operation abort: " + FailureText(std::current_exception()));
    }
    // Does nothing if OnAbort already ended the operation, whose own result then stays. A throwing
    // OnAbort is only logged, so this line is still reached.
    Fail("aborted");
}

void AssetOperation::Start() {
    started_ = true;
    try {
        OnStart();
    } catch (...) {
        Fail(FailureText(std::current_exception()));
    }
}

void AssetOperation::Step() {
    if (IsDone()) return;
    try {
        OnUpdate();
    } catch (...) {
        Fail(FailureText(std::current_exception()));
    }
}

void OperationSystem::EnsureDriver() {
    VORN_MAIN_THREAD_ONLY("OperationSystem::EnsureDriver");
    auto* engine = Engine::Current();
    if (!engine) return;
    // The run id is compared as well as the object's life, so a new engine gets its own driver
    // even while the old one is still held somewhere.
    if (g_driverRun == engine->runId() && Alive(g_driver.lock())) return;
    g_driverRun = engine->runId();
    auto object = SceneObject::Create("AssetSystemDriver");
    object->SetHiding(ObjectHiding::HiddenAndNotSaved);
    g_driver = object->Attach<AssetSystemDriver>();
    engine->SurviveSceneLoads(object.get());
}

void OperationSystem::StartOperation(const std::shared_ptr<AssetOperation>& operation) {
    VORN_MAIN_THREAD_ONLY("OperationSystem::StartOperation");
    if (!operation) return;
    EnsureDriver();
    auto& running = Running();
    // A finished operation gets a fresh run, since the reset clears started_; one still under way
    // keeps started_ and is left alone by the next check.
    if (operation->IsDone()) operation->ResetForRestart();
    if (operation->started_) return;  // running already
    operation->Start();
    // An operation that ends inside OnStart is never listed. One aborted and restarted between two
    // frames is still in the list, and a second entry would step it twice a frame.
    if (!operation->IsDone() &&
        std::find(running.begin(), running.end(), operation) == running.end())
        running.push_back(operation);
}

void OperationSystem::Update() {
    // A step may start further operations: walk a copy.
    auto batch = Running();
    for (auto& operation : batch) operation->Step();
    // Filters the live list, not the copy, so operations started during the walk stay and get
    // their first step next frame.
    std::erase_if(Running(), [](const auto& op) { return op->IsDone(); });
}

void OperationSystem::ClearAll() {
    VORN_MAIN_THREAD_ONLY("OperationSystem::ClearAll");
    // Only the list's references go: neither OnAbort nor OnEnded is called, and each status stays
    // as it was.
    Running().clear();
}

size_t OperationSystem::RunningCount() {
    VORN_MAIN_THREAD_ONLY("OperationSystem::RunningCount");
    return Running().size();
}

}  // namespace vorn::engine::assets
