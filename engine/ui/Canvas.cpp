/*
 * Runs forced canvas updates: the listeners registered here are called first, then the refresh
 * list rebuilds its queued elements. Listeners are kept in registration order under ids that start
 * at 1.
 */
#include "engine/ui/Canvas.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/ui/CanvasRefreshList.h"

namespace vorn::engine::ui {
namespace {
std::atomic<int> g_forced{0};
// Main thread only.
std::vector<std::pair<int, std::function<void()>>> g_willRender;
int g_nextId = 1;
}  // namespace

void Canvas::ForceUpdateCanvases() {
    VORN_MAIN_THREAD_ONLY("Canvas::ForceUpdateCanvases");
    ++g_forced;
    // Iterating over a copy lets a listener add or remove listeners; one removed during the pass
    // is still called in it.
    auto listeners = g_willRender;
    for (auto& [id, fn] : listeners) {
        try {
            if (fn) fn();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
    // Runs last, so elements the listeners have queued are rebuilt in this same update.
    CanvasRefreshList::PerformUpdate();
}

int Canvas::forcedUpdateCount() {
    return g_forced.load();
}

int Canvas::AddWillRenderCanvases(std::function<void()> listener) {
    VORN_MAIN_THREAD_ONLY("Canvas::AddWillRenderCanvases");
    int id = g_nextId++;
    g_willRender.emplace_back(id, std::move(listener));
    return id;
}

std::shared_ptr<Camera> Canvas::worldCamera() const {
    VORN_MAIN_THREAD_ONLY("Canvas::worldCamera");
    auto camera = worldCamera_.lock();
    // Another owner can keep a destroyed camera's memory alive, so a successful lock is not
    // enough.
    return Alive(camera) ? camera : nullptr;
}

void Canvas::RemoveWillRenderCanvases(int id) {
    VORN_MAIN_THREAD_ONLY("Canvas::RemoveWillRenderCanvases");
    std::erase_if(g_willRender, [id](auto& l) { return l.first == id; });
}

}  // namespace vorn::engine::ui
