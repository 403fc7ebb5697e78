/*
 * Collects UI elements that need a layout or graphic rebuild and works them off together in
 * PerformUpdate. Two queues shared by the whole file hold the elements weakly, and registering
 * adds an element to its queue at most once. An update empties the layout queue first, ancestors
 * before descendants, and then the graphic queue, so graphics marked by the layout pass are
 * rebuilt in the same update. A queue that is running refuses new elements.
 */
#include "engine/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {
namespace {

// The references are weak, so waiting for a rebuild does not keep a component alive. The flag
// stays true from the first stage to the last completion call.
struct Queue {
    std::vector<std::weak_ptr<Component>> elements;
    bool running = false;
};

// Main thread only.
Queue g_layout;
Queue g_graphic;

// Compares by identity. An expired entry locks to null and so matches no element.
bool Contains(const Queue& q, const Component& element) {
    return std::any_of(q.elements.begin(), q.elements.end(),
                       [&](const auto& w) { return w.lock().get() == &element; });
}

bool Register(Queue& q, Component& element, const char* kind) {
    // Run later casts each element to ICanvasElement by reference, which throws on a mismatch, so
    // other component types are turned away here.
    if (!dynamic_cast<ICanvasElement*>(&element) || element.IsDestroyed()) return false;
    // Only this queue's own flag counts: an element may still ask for a graphic rebuild while the
    // layout queue runs.
    if (q.running) {
        Debug::LogError(std::string("Trying to add ") +
                        (element.sceneObject() ? element.sceneObject()->name() : "an element") +
                        " for " + kind + " rebuild while we are already inside a " + kind +
                        " rebuild loop. This is not supported.");
        return false;
    }
    // An element already waiting is not added again, yet the caller still gets true.
    if (!Contains(q, element)) q.elements.push_back(element.weak_from_this());
    return true;
}

// Counts the ancestors of the component's object: 0 for a root or for a component without an
// object, 2 for a grandchild of a root.
int Depth(const Component& c) {
    int depth = 0;
    for (auto* o = c.sceneObject() ? c.sceneObject()->parent() : nullptr; o; o = o->parent())
        ++depth;
    return depth;
}

// Logs whatever the call throws and carries on, so one failing element neither stops the others
// nor leaves a queue marked as running.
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
    // These strong references keep the elements in memory through the whole run, even when one is
    // destroyed on the way.
    std::vector<std::shared_ptr<Component>> live;
    for (auto& w : q.elements)
        if (auto c = w.lock(); c && !c->IsDestroyed()) live.push_back(std::move(c));
    q.elements.clear();
    return live;
}

void Run(Queue& q, std::vector<std::shared_ptr<Component>> elements, CanvasUpdate first,
         CanvasUpdate last, void (ICanvasElement::*complete)()) {
    q.running = true;
    // Stages form the outer loop: every element finishes a stage before any element starts the
    // next. Both ends of the range are included.
    for (int stage = static_cast<int>(first); stage <= static_cast<int>(last); ++stage) {
        for (auto& c : elements) {
            // Checked again at each stage, because an earlier Rebuild may have destroyed this
            // element.
            if (c->IsDestroyed()) continue;
            Guard([&] {
                dynamic_cast<ICanvasElement&>(*c).Rebuild(static_cast<CanvasUpdate>(stage));
            });
        }
    }
    // Completion comes after all stages, and also reaches elements whose Rebuild threw.
    for (auto& c : elements)
        if (!c->IsDestroyed()) Guard([&] { (dynamic_cast<ICanvasElement&>(*c).*complete)(); });
    q.running = false;
}

}  // namespace

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild");
    return Register(g_layout, element, "layout");
}

bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild");
    return Register(g_graphic, element, "graphic");
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Component& element) {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild");
    for (Queue* q : {&g_layout, &g_graphic}) {
        if (q->running) continue;  // a running queue skips destroyed elements itself
        // Expired entries are swept out along with the element.
        std::erase_if(q->elements, [&](const auto& w) {
            auto c = w.lock();
            return !c || c.get() == &element;
        });
    }
}

bool CanvasUpdateRegistry::IsRebuildingLayout() {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::IsRebuildingLayout");
    return g_layout.running;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics() {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::IsRebuildingGraphics");
    return g_graphic.running;
}

void CanvasUpdateRegistry::PerformUpdate() {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::PerformUpdate");
    // A nested run would reset the running flag while the outer one is still looping.
    if (g_layout.running || g_graphic.running) return;  // an element asked for an update
    auto layout = Take(g_layout);
    // Parents go first, since their layout can change the rectangles their children lay out in.
    // Depths 2, 0, 1 run as 0, 1, 2; equal depths keep their order of registration.
    std::stable_sort(layout.begin(), layout.end(),
                     [](const auto& a, const auto& b) { return Depth(*a) < Depth(*b); });
    Run(g_layout, std::move(layout), CanvasUpdate::Prelayout, CanvasUpdate::PostLayout,
        &ICanvasElement::LayoutComplete);
    // The graphic queue is taken only now, after the layout run, to include what that run added.
    // It is not sorted.
    Run(g_graphic, Take(g_graphic), CanvasUpdate::PreRender, CanvasUpdate::LatePreRender,
        &ICanvasElement::GraphicUpdateComplete);
}

// Counts entries, including any whose component has expired since it registered.
int CanvasUpdateRegistry::pendingLayoutCount() {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::pendingLayoutCount");
    return static_cast<int>(g_layout.elements.size());
}

int CanvasUpdateRegistry::pendingGraphicCount() {
    VORN_MAIN_THREAD_ONLY("CanvasUpdateRegistry::pendingGraphicCount");
    return static_cast<int>(g_graphic.elements.size());
}

}  // namespace vorn::engine::ui
