/*
 * Collects UI elements that need rebuilding and rebuilds them in two passes, layout and then
 * graphics. Register puts an element in a queue once; PerformUpdate empties each queue with Take
 * and passes the live elements to Run, which goes through the stages and then the completion
 * calls. Each queue's running flag refuses registrations for the pass in progress and stops nested
 * updates.
 */
#include "engine/ui/CanvasRefreshList.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {
namespace {

struct Queue {
    // Weak, so waiting in a queue does not keep an element alive.
    std::vector<std::weak_ptr<Component>> elements;
    bool running = false;
};

// Main thread only.
Queue g_layout;
Queue g_graphic;

bool Contains(const Queue& q, const Component& element) {
    // An expired entry locks to null and so never matches.
    return std::any_of(q.elements.begin(), q.elements.end(),
                       [&](const auto& w) { return w.lock().get() == &element; });
}

bool Register(Queue& q, Component& element, const char* kind) {
    if (!dynamic_cast<ICanvasRefreshable*>(&element) || element.IsDestroyed()) return false;
    // Only the same queue is closed. A layout rebuild may register for graphics and is served in
    // this update; a graphic rebuild that registers for layout waits for the next one.
    if (q.running) {
        Debug::LogError(std::string("Trying to add ") +
                        (element.sceneObject() ? element.sceneObject()->name() : "an element") +
                        " for " + kind + " rebuild while we are already inside a " + kind +
                        " rebuild loop. This is not supported.");
        return false;
    }
    if (!Contains(q, element)) q.elements.push_back(element.weak_from_this());
    return true;
}

int Depth(const Component& c) {
    // Counts the ancestors: 0 for a root object, 2 for a grandchild.
    int depth = 0;
    for (auto* o = c.sceneObject() ? c.sceneObject()->parent() : nullptr; o; o = o->parent())
        ++depth;
    return depth;
}

template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

// The live elements of a queue, which is emptied; an element registers anew for the next update.
std::vector<std::shared_ptr<Component>> Take(Queue& q) {
    // Strong references keep the elements' memory valid while rebuilds run, even if one of them
    // destroys another.
    std::vector<std::shared_ptr<Component>> live;
    for (auto& w : q.elements)
        if (auto c = w.lock(); c && !c->IsDestroyed()) live.push_back(std::move(c));
    q.elements.clear();
    return live;
}

void Run(Queue& q, std::vector<std::shared_ptr<Component>> elements, CanvasRefreshStage first,
         CanvasRefreshStage last, void (ICanvasRefreshable::*complete)()) {
    q.running = true;
    // Stages form the outer loop, so every element finishes one before any starts the next: for A
    // and B, Prelayout runs on A and B, then Layout on A and B.
    for (int stage = static_cast<int>(first); stage <= static_cast<int>(last); ++stage) {
        for (auto& c : elements) {
            // Checked at each stage, because an earlier rebuild may have destroyed this element.
            if (c->IsDestroyed()) continue;
            Guard([&] {
                dynamic_cast<ICanvasRefreshable&>(*c).Rebuild(
                    static_cast<CanvasRefreshStage>(stage));
            });
        }
    }
    for (auto& c : elements)
        if (!c->IsDestroyed()) Guard([&] { (dynamic_cast<ICanvasRefreshable&>(*c).*complete)(); });
    // Reached even when elements throw, since Guard catches it; a flag left set would block all
    // later updates.
    q.running = false;
}

}  // namespace

bool CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::RegisterCanvasElementForLayoutRebuild");
    return Register(g_layout, element, "layout");
}

bool CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::RegisterCanvasElementForGraphicRebuild");
    return Register(g_graphic, element, "graphic");
}

void CanvasRefreshList::UnRegisterCanvasElementForRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::UnRegisterCanvasElementForRebuild");
    for (Queue* q : {&g_layout, &g_graphic}) {
        if (q->running) continue;  // a running queue skips destroyed elements itself
        std::erase_if(q->elements, [&](const auto& w) {
            auto c = w.lock();
            // Expired entries are swept out along with the element.
            return !c || c.get() == &element;
        });
    }
}

bool CanvasRefreshList::IsRebuildingLayout() {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::IsRebuildingLayout");
    return g_layout.running;
}

bool CanvasRefreshList::IsRebuildingGraphics() {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::IsRebuildingGraphics");
    return g_graphic.running;
}

void CanvasRefreshList::PerformUpdate() {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::PerformUpdate");
    if (g_layout.running || g_graphic.running) return;  // an element asked for an update
    auto layout = Take(g_layout);
    // Parents come before children; the stable sort keeps registration order among elements of
    // equal depth.
    std::stable_sort(layout.begin(), layout.end(),
                     [](const auto& a, const auto& b) { return Depth(*a) < Depth(*b); });
    Run(g_layout, std::move(layout), CanvasRefreshStage::Prelayout, CanvasRefreshStage::PostLayout,
        &ICanvasRefreshable::LayoutComplete);
    // The graphic queue is taken only after the layout pass, so it includes what that pass
    // registered.
    Run(g_graphic, Take(g_graphic), CanvasRefreshStage::PreRender,
        CanvasRefreshStage::LatePreRender, &ICanvasRefreshable::GraphicUpdateComplete);
}

int CanvasRefreshList::pendingLayoutCount() {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::pendingLayoutCount");
    // Elements destroyed since they registered may still be counted, as Take drops them only at
    // the next update.
    return static_cast<int>(g_layout.elements.size());
}

int CanvasRefreshList::pendingGraphicCount() {
    VORN_MAIN_THREAD_ONLY("CanvasRefreshList::pendingGraphicCount");
    return static_cast<int>(g_graphic.elements.size());
}

}  // namespace vorn::engine::ui
