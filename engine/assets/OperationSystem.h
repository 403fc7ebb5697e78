#pragma once

#include <cstddef>
#include <memory>

namespace vorn::engine::assets {

class AssetOperation;

// The scheduler of the asset-package system's operations: starts each at once and steps
// every running one once per frame (the system's driver object calls Update). Main thread.
class OperationSystem {
public:
    // Starts the operation now (again, when it ended earlier); a failure while starting ends
    // it Failed with the failure's text.
    static void StartOperation(const std::shared_ptr<AssetOperation>& operation);
    static void Update();
    // Forgets every running operation without ending it (shutdown).
    static void ClearAll();
    static size_t RunningCount();
    // Makes the hidden object that calls Update each frame on the current engine, once per
    // engine run.
    static void EnsureDriver();
};

}  // namespace vorn::engine::assets
