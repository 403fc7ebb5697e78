#pragma once

namespace vorn::engine::ui {

// The UI's shared state (update queues, scratch arrays, list pools) belongs to the main
// thread: while an engine runs, this is the engine's main-thread check (a debug build stops
// the process with the name of what was called).
void CheckUiThread(const char* what);

}  // namespace vorn::engine::ui
