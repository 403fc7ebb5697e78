#pragma once

// The check of code whose contract is the main thread: one line at the top of each such
// function,
//
//   void Canvas::AddGraphic(Graphic* graphic) {
//       VORN_MAIN_THREAD_ONLY("Canvas::AddGraphic");
//
// that stops a debug build with a report naming the operation when another thread calls it
// (Engine::RequireMainThread), so a worker or I/O thread that should have posted its work is
// caught where it strays. While no engine runs there is no main thread to hold it to. A
// release build compiles the line to nothing. Any layer may use it: everything sits on the
// engine.

namespace vorn::engine {

// Engine::RequireMainThread of the current engine; nothing without one.
void CheckMainThread(const char* operation);

}  // namespace vorn::engine

#ifndef NDEBUG
#define VORN_MAIN_THREAD_ONLY(operation) ::vorn::engine::CheckMainThread(operation)
#else
#define VORN_MAIN_THREAD_ONLY(operation) static_cast<void>(0)
#endif
