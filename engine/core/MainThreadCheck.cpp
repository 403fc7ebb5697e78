/*
 * Forwards the check to the engine, sparing users of the macro Engine.h.
 */
#include "engine/core/MainThreadCheck.h"

#include "engine/core/Engine.h"

namespace vorn::engine {

void CheckMainThread(const char* operation) {
    if (auto* engine = Engine::Current()) engine->RequireMainThread(operation);
}

}  // namespace vorn::engine
