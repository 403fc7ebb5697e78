/*
 * Keeps one process-wide touch list that SetTouches replaces whole and the getters read; no lock
 * guards it, so each entry point checks the thread first.
 */
#include "engine/core/Input.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {
namespace {

std::vector<Touch>& Touches() {
    static std::vector<Touch> touches;  // main thread only
    return touches;
}

}  // namespace

int Input::touchCount() {
    VORN_MAIN_THREAD_ONLY("Input::touchCount");
    return static_cast<int>(Touches().size());
}

Touch Input::GetTouch(int index) {
    VORN_MAIN_THREAD_ONLY("Input::GetTouch");
    if (index < 0 || index >= touchCount()) return {};
    return Touches()[static_cast<size_t>(index)];
}

// The reference is to the live list, so a later SetTouches changes what the caller sees.
const std::vector<Touch>& Input::touches() {
    VORN_MAIN_THREAD_ONLY("Input::touches");
    return Touches();
}

void Input::SetTouches(std::vector<Touch> touches) {
    VORN_MAIN_THREAD_ONLY("Input::SetTouches");
    Touches() = std::move(touches);
}

}  // namespace vorn::engine
