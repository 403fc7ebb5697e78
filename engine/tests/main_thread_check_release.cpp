// Built as a release build is, whatever this build is: the check's release form.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::main_thread_check {

int ReleaseCheckEvaluations() {
    int evaluations = 0;
    VORN_MAIN_THREAD_ONLY((++evaluations, "counted"));
    return evaluations;
}

}  // namespace vorn::engine::main_thread_check
