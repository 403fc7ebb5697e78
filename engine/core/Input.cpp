#include "engine/core/Input.h"

namespace vorn::engine {
namespace {

std::vector<Touch>& Touches() {
    static std::vector<Touch> touches;  // main thread only
    return touches;
}

}  // namespace

int Input::touchCount() {
    return static_cast<int>(Touches().size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    return Touches()[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
    return Touches();
}

void Input::SetTouches(std::vector<Touch> touches) {
    Touches() = std::move(touches);
}

}  // namespace vorn::engine
