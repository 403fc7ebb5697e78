/*
 * Forwards the check to the current engine; without one, nothing is checked.
 */
#include "engine/ui/UiThread.h"

#include "engine/core/Engine.h"

namespace vorn::engine::ui {

void CheckUiThread(const char* what) {
    if (auto* engine = Engine::Current()) engine->RequireMainThread(what);
}

}  // namespace vorn::engine::ui
