#pragma once

#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace vorn::runtime::detail {

// The shared containers never let an internal fault reach their caller: the fault goes to
// the engine console and the operation answers its neutral result.
inline void ReportContainerFault(engine::LogKind level) {
    try {
        throw;
    } catch (const std::exception& e) {
        engine::Debug::Write(level, e.what());
    } catch (...) {
        engine::Debug::Write(level, "unknown error");
    }
}

template <class R, class F>
R Guarded(engine::LogKind level, R neutral, F&& body) {
    try {
        return body();
    } catch (...) {
        ReportContainerFault(level);
    }
    return neutral;
}

template <class F>
void Guarded(engine::LogKind level, F&& body) {
    try {
        body();
    } catch (...) {
        ReportContainerFault(level);
    }
}

}  // namespace vorn::runtime::detail
