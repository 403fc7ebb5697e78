#pragma once

#include <concepts>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"

namespace vorn::engine::assets {

enum class OperationStatus { None, Processing, Succeeded, Failed };

const char* OperationStatusName(OperationStatus status);

// An operation of the asset-package system: started by the OperationSystem, stepped once per
// frame until it succeeds or fails (with an error text), or until it is aborted. A failure
// thrown while it starts or steps ends it Failed with that failure's text. Awaitable in a
// Coroutine (co_await op). Main thread.
class AssetOperation : public std::enable_shared_from_this<AssetOperation> {
public:
    virtual ~AssetOperation() = default;

    OperationStatus status() const { return status_; }
    bool IsDone() const {
        return status_ == OperationStatus::Succeeded || status_ == OperationStatus::Failed;
    }
    const std::string& error() const { return error_; }
    float progress() const { return progress_; }
    // Stops it: the operation's own abort handling, then Failed with "aborted".
    void Abort();

protected:
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnAbort() {}
    // Called once when it ends, either way.
    virtual void OnEnded() {}

    void SetProcessing() {
        if (status_ == OperationStatus::None) status_ = OperationStatus::Processing;
    }
    void SetProgress(float p) { progress_ = p; }
    void Succeed();
    void Fail(std::string error);
    // Back to the state before its start, so it can be started again.
    void ResetForRestart();

private:
    friend class OperationSystem;
    void Start();
    void Step();

    OperationStatus status_ = OperationStatus::None;
    std::string error_;
    float progress_ = 0;
    bool started_ = false;
};

template <class T>
    requires std::derived_from<T, AssetOperation>
WaitUntil operator co_await(const std::shared_ptr<T>& op) {
    return WaitUntil([op] { return op->IsDone(); });
}

}  // namespace vorn::engine::assets
