#pragma once

namespace vorn::engine::ui {

// The UI's shared state (update queues, scratch arrays, list pools) belongs to the main
// thread. In debug builds a call from another thread while an engine runs stops the process
// with the name of what was called; release builds do not check.
void CheckUiThread(const char* what);

}  // namespace vorn::engine::ui
