#include "engine/ui/UiThread.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"

namespace vorn::engine::ui {

void CheckUiThread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    if (Engine::Current() && !Engine::IsMainThread()) {
        std::fprintf(stderr, "%s is main-thread only and was called from another thread\n", what);
        std::abort();
    }
#endif
}

}  // namespace vorn::engine::ui
