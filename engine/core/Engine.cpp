/*
 * Runs a scene of objects and components frame by frame on the thread that constructed the engine.
 * A frame advances the clocks, runs posted work, calls the component hooks around the coroutine
 * steps, and ends with queued destructions and then scene loads. Other threads hand work over
 * through a locked queue that is emptied at the start of the next frame. Hooks may create, destroy
 * or stop things while a list is being walked, so the walks go over copies that own their
 * elements, and flags make repeated requests harmless.
 */
#include "engine/core/Engine.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/PlayerPreferences.h"

namespace vorn::engine {
namespace {
// Atomic because threads other than the main one ask which engine is current.
std::atomic<Engine*> g_current{nullptr};
std::atomic<uint64_t> g_nextRunId{1};

// What a refusal names (a view, so the main thread's calls copy nothing).
std::string_view NameOf(const SceneObject* object) {
    return object ? std::string_view(object->name()) : std::string_view("null");
}
}  // namespace

Engine::Engine(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<RealClock>()),
      mainThread_(std::this_thread::get_id()),
      runId_(g_nextRunId++) {
    // Claims the single slot atomically. If it is taken, the constructor throws and this object's
    // destructor never runs, so the existing engine stays registered.
    Engine* expected = nullptr;
    if (!g_current.compare_exchange_strong(expected, this))
        throw std::logic_error("only one Engine may exist at a time");
    // Both start from one reading, so the first frame's delta is the time since construction.
    startSeconds_ = clock_->Now();
    lastFrameClock_ = startSeconds_;
}

Engine::~Engine() {
    // Coroutines go first, so their frames are destroyed while the scene objects still exist.
    coroutines_.clear();
    // Tear-down without the quit hooks: objects are destroyed as at a scene unload.
    for (auto& o : std::vector(objects_))
        if (!o->destroyed_ && !o->parent_) DestroyNow(*o);
    objects_.clear();
    components_.clear();
    // Cleared last, so hooks run by the destruction above can still reach the engine through
    // Current.
    g_current = nullptr;
}

// Aborts the process in debug builds; with NDEBUG defined it checks nothing.
void Engine::RequireMainThread(const char* operation) const {
#ifndef NDEBUG
    if (std::this_thread::get_id() == mainThread_) return;
    // Straight to stderr: the console's sinks may be what the offending thread is inside.
    std::fprintf(stderr, "[Error] %s called off the main thread, which it belongs to\n", operation);
    std::fflush(stderr);
    std::abort();
#else
    (void)operation;
#endif
}

// Checks in release builds too, but logs and answers true instead of aborting; the caller must
// then return without touching the scene.
bool Engine::RefusedOffMainThread(const char* operation, std::string_view object) const {
    if (std::this_thread::get_id() == mainThread_) return false;
    std::ostringstream caller;
    caller << "thread " << std::this_thread::get_id();
    // Linux thread names take at most 16 bytes with their terminator. An unnamed thread is
    // reported by its id alone.
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 && name[0])
        caller << " (\"" << name << "\")";
    Debug::LogError(std::string(operation) + " of \"" + std::string(object) + "\" refused on " +
                    caller.str() + ": scene objects are made and destroyed on the main thread");
    return true;
}

Engine* Engine::Current() {
    return g_current.load();
}

bool Engine::IsMainThread() {
    auto* e = g_current.load();
    return e && e->mainThread_ == std::this_thread::get_id();
}

// Runs f and logs whatever it throws, so one failing hook does not end the frame for the others.
// Callers set their flags before the guarded call, so a hook that threw still counts as called.
template <class F>
void Engine::Guard(F&& f) {
    try {
        f();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

// --- frames -------------------------------------------------------------------------------

void Engine::RunFrame() {
    if (hasQuit_) return;
    inFrame_ = true;
    double now = clock_->Now();
    // A clock that steps backwards counts as no time passed. With a delta of 0.02 and a time scale
    // of 0.5, deltaTime_ is 0.01 while unscaledTime_ grows by 0.02.
    double delta = std::max(0.0, now - lastFrameClock_);
    lastFrameClock_ = now;
    deltaTime_ = delta * timeScale_;
    time_ = time_ + delta * timeScale_;
    unscaledTime_ = unscaledTime_ + delta;
    ++frameCount_;

    // Runs before the snapshot below, so components added by posted work take part in this frame.
    // Those added later, by Start or Update for instance, wait for the next one.
    RunPosted();

    auto live = LiveComponents();
    for (auto& c : live) {
        if (!c->started_ && c->isActiveAndEnabled() && !c->pendingDestroy_) {
            // Set before the call, so a Start that throws is not tried again next frame.
            c->started_ = true;
            Guard([&] { c->Start(); });
        }
    }
    RunFixedSteps(live, delta * timeScale_);
    // A component enabled after the Start pass has started_ still false, so it gets neither Update
    // nor AfterUpdate until it has been started in a later frame.
    for (auto& c : live)
        if (c->started_ && c->isActiveAndEnabled()) Guard([&] { c->Update(); });
    StepRoutines();
    for (auto& c : live)
        if (c->started_ && c->isActiveAndEnabled()) Guard([&] { c->AfterUpdate(); });

    // inFrame_ is still true here, so a Destroy or LoadScene called by the hooks and builders it
    // runs is queued rather than carried out in the middle of the walk.
    EndOfFrame();
    inFrame_ = false;
    if (quitRequested_) Quit();
}

// Zero, negative and NaN steps are ignored; a step of zero would keep the loop in RunFixedSteps
// from ending.
void Engine::SetFixedStep(double seconds) {
    if (seconds > 0) fixedDeltaTime_ = seconds;
}

void Engine::RunFixedSteps(const std::vector<std::shared_ptr<Component>>& live, double delta) {
    // Time not yet used is carried over: with a step of 0.02 and 0.05 owed, two steps run and 0.01
    // stays for the next frame. The cap drops the excess after a long stall instead of running a
    // burst of steps.
    fixedTimeOwed_ = std::min(fixedTimeOwed_ + delta, kMaximumDeltaTime);
    // A small tolerance: steps of exactly fixedStep must not lose one to rounding.
    while (fixedTimeOwed_ + 1e-9 >= fixedDeltaTime_) {
        // The tolerance can let a step start slightly early, so the remainder is kept from going
        // below zero.
        fixedTimeOwed_ = std::max(0.0, fixedTimeOwed_ - fixedDeltaTime_);
        // Coroutines in WaitFixedStep compare against this count. They are stepped after this
        // loop, so they see the steps of the same frame.
        ++fixedStepCount_;
        for (auto& c : live)
            if (c->started_ && c->isActiveAndEnabled()) Guard([&] { c->OnFixedStep(); });
    }
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !hasQuit_; ++i) RunFrame();
}

// The predicate is asked before the first frame and again after each one, so it should have no
// side effects. The timeout is measured in real time, not on clock_, and can be overrun by the
// length of a frame. At the deadline or after a quit the predicate has the last word.
bool Engine::RunUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds));
    while (!predicate()) {
        if (hasQuit_ || std::chrono::steady_clock::now() >= deadline) return predicate();
        RunFrame();
        if (predicate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Engine::Run() {
    using namespace std::chrono;
    while (!hasQuit_) {
        auto begin = steady_clock::now();
        RunFrame();
        int fps = frameRateCap_;
        if (fps <= 0) fps = kDefaultFrameRate;
        // The frame's own run time counts towards the interval: at a cap of 60 frames start at
        // least 16666 microseconds apart. After a slower frame this returns at once, and the lost
        // time is not made up.
        std::this_thread::sleep_until(begin + microseconds(1000000 / fps));
    }
}

void Engine::Post(std::function<void()> action) {
    {
        vorn::MutexLock lock(postedMutex_);
        // The flag is tested under the same lock Quit closes the queue with, so an action is
        // either queued before the closing or reported below. The warning is logged outside the
        // lock, since a log handler may itself post.
        if (!postClosed_) {
            posted_.push_back(std::move(action));
            return;
        }
    }
    Debug::LogWarning("Engine.Post after application quit: the action is not run");
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        vorn::MutexLock lock(postedMutex_);
        // Swapping lets the actions run without the lock, so they may post more. What they post
        // waits for the next call, so an action that posts itself again cannot hold up the frame.
        batch.swap(posted_);
    }
    for (auto& a : batch) Guard(a);
}

// The shared pointers keep the components in memory for the whole walk, but one may be destroyed
// meanwhile, so callers check its state again before calling it.
std::vector<std::shared_ptr<Component>> Engine::LiveComponents() const {
    std::vector<std::shared_ptr<Component>> live;
    live.reserve(components_.size());
    for (auto& c : components_)
        if (!c->destroyed_) live.push_back(c);
    return live;
}

// --- application --------------------------------------------------------------------------

void Engine::Quit() {
    if (hasQuit_ || quitting_) return;
    // Keeps a Quit called from one of the hooks below from starting over.
    quitting_ = true;
    // Work posted for the next frame runs now: no frame comes any more.
    RunPosted();
    for (auto& c : LiveComponents())
        if (!c->destroyed_) Guard([&] { c->OnApplicationQuit(); });
    coroutines_.clear();
    for (auto& o : std::vector(objects_))
        if (!o->destroyed_ && !o->parent_) DestroyNow(*o);
    objects_.clear();
    components_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    // Saved after the destruction hooks, so preferences they change are included.
    PlayerPreferences::Save();
    std::vector<std::function<void()>> unrun;
    {
        vorn::MutexLock lock(postedMutex_);
        // Closing and taking the rest under one lock leaves no gap in which an action could be
        // queued and silently lost.
        postClosed_ = true;
        unrun.swap(posted_);
    }
    if (!unrun.empty())
        Debug::LogWarning("Engine: " + std::to_string(unrun.size()) +
                          " actions posted to the main thread during quit are not run");
    hasQuit_ = true;
    quitting_ = false;
}

// Records the state and tells the components, even if the value is unchanged. RunFrame does not
// look at the flag.
void Engine::SetPaused(bool paused) {
    paused_ = paused;
    // A hook may destroy others now: those hear no more.
    for (auto& c : LiveComponents())
        if (!c->destroyed_) Guard([&] { c->OnApplicationPause(paused); });
}

void Engine::SetFocused(bool focused) {
    focused_ = focused;
    for (auto& c : LiveComponents())
        if (!c->destroyed_) Guard([&] { c->OnApplicationFocus(focused); });
}

// --- objects ------------------------------------------------------------------------------

std::shared_ptr<SceneObject> Engine::CreateSceneObject(const std::string& name) {
    // Refused off the main thread with null, which callers on other threads have to expect.
    // Otherwise the engine shares ownership with the caller until the object is destroyed.
    if (RefusedOffMainThread("SceneObject::Create", name)) return nullptr;
    auto o = std::shared_ptr<SceneObject>(new SceneObject(*this, name));
    objects_.push_back(o);
    return o;
}

void Engine::Register(const std::shared_ptr<Component>& c) {
    components_.push_back(c);
}

void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    Guard([&] { c.Awake(); });
}

void Engine::Enable(Component& c) {
    // Awake may have disabled it or deactivated its object.
    if (c.onEnableCalled_ || !c.isActiveAndEnabled()) return;
    // Set before the hook, so a nested activation does not call OnEnabled twice. Disable tests the
    // same flag, which keeps OnEnabled and OnDisable paired.
    c.onEnableCalled_ = true;
    Guard([&] { c.OnEnabled(); });
}

void Engine::Disable(Component& c) {
    if (!c.onEnableCalled_) return;
    c.onEnableCalled_ = false;
    Guard([&] { c.OnDisable(); });
}

// Hooks may destroy objects now: walk over owners, not over raw child links.
static std::vector<std::shared_ptr<SceneObject>> HeldChildren(const SceneObject& o) {
    std::vector<std::shared_ptr<SceneObject>> held;
    held.reserve(o.children().size());
    for (auto* child : o.children()) held.push_back(child->shared_from_this());
    return held;
}

// A hook may flip the object back (SetActivated inside OnEnabled or OnDisable): the walk stops
// where the object's state no longer asks for it.
void Engine::ActivateTree(SceneObject& o) {
    // Goes over a copy because hooks may add or remove components. Parents are handled before
    // their children.
    for (auto& c : std::vector(o.components_)) {
        if (!o.activatedInTree()) return;
        if (c->destroyed_) continue;
        // Awake is called even on a disabled component, while OnEnabled also needs it to be
        // enabled.
        Awaken(*c);
        if (c->enabled_) Enable(*c);
    }
    for (auto& child : HeldChildren(o)) ActivateTree(*child);
}

void Engine::DeactivateTree(SceneObject& o) {
    for (auto& c : std::vector(o.components_)) {
        if (o.activatedInTree()) return;
        if (!c->destroyed_) Disable(*c);
    }
    for (auto& child : HeldChildren(o)) DeactivateTree(*child);
}

// Inside a frame the object is only marked and queued, and goes in EndOfFrame; outside one it is
// destroyed before this returns. Null and repeated requests do nothing.
void Engine::Destroy(SceneObject* object) {
    if (RefusedOffMainThread("Destroy", NameOf(object))) return;
    if (!object || object->destroyed_ || object->pendingDestroy_ || object->destroying_) return;
    if (!inFrame_) {
        DestroyNow(*object);
        return;
    }
    object->pendingDestroy_ = true;
    destroyQueue_.push_back(object->shared_from_this());
}

// Follows the same rule as for objects, with a queue of its own that EndOfFrame empties first.
void Engine::Destroy(Component* component) {
    if (RefusedOffMainThread("Destroy (component)",
                             NameOf(component ? component->sceneObject() : nullptr)))
        return;
    if (!component || component->destroyed_ || component->pendingDestroy_ || component->destroying_)
        return;
    if (!inFrame_) {
        DestroyComponentNow(*component);
        return;
    }
    component->pendingDestroy_ = true;
    componentDestroyQueue_.push_back(component->shared_from_this());
}

// Does not wait for the end of the frame, even for an object already queued; the queue entry later
// finds it destroyed and does nothing.
void Engine::DestroyAtOnce(SceneObject* object) {
    if (RefusedOffMainThread("DestroyAtOnce", NameOf(object))) return;
    if (object && !object->destroyed_ && !object->destroying_) DestroyNow(*object);
}

void Engine::DestroyComponentNow(Component& c) {
    // Hooks run during the destruction may ask for it again: it happens once.
    if (c.destroyed_ || c.destroying_) return;
    c.destroying_ = true;
    // Keep the component alive through its own hooks even if its object lets go of it.
    auto keep = c.shared_from_this();
    // OnDisable comes before OnDestroy, and both run while the component still has its object. One
    // that was never awoken gets no OnDestroy.
    Disable(c);
    if (c.awoken_) Guard([&] { c.OnDestroy(); });
    c.destroyed_ = true;
    // Comes after destroyed_ is set: routines started by the hooks are dropped too, and
    // StartRoutine refuses new ones from then on.
    StopRoutines(&c);
    if (auto* o = c.sceneObject_)
        std::erase_if(o->components_, [&](auto& p) { return p.get() == &c; });
    c.sceneObject_ = nullptr;
    std::erase_if(components_, [&](auto& p) { return p.get() == &c; });
}

void Engine::DestroyNow(SceneObject& o) {
    if (o.destroyed_ || o.destroying_) return;
    o.destroying_ = true;
    // Holds the object until the end of this call, since objects_ may have the last other
    // reference.
    auto keep = o.shared_from_this();
    // Children go before the object's own components, so a parent's hooks run after its whole
    // subtree is gone.
    for (auto& child : HeldChildren(o)) DestroyNow(*child);
    for (auto& c : std::vector(o.components_)) DestroyComponentNow(*c);
    o.destroyed_ = true;
    // Unlinks it from its parent. The parent's own walk is over a held copy of its children, so
    // this does not disturb it.
    o.SetParent(nullptr);
    std::erase_if(objects_, [&](auto& p) { return p.get() == &o; });
}

void Engine::EndOfFrame() {
    // Destruction may queue more destruction (OnDestroy destroying others): loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Takes the whole batch out first, so hooks can add to the queue while it is walked; the
        // outer loop picks up what they add.
        auto comps = std::exchange(componentDestroyQueue_, {});
        for (auto& c : comps) DestroyComponentNow(*c);
        auto objs = std::exchange(destroyQueue_, {});
        for (auto& o : objs) DestroyNow(*o);
    }
    // Loads come after the destructions. A load requested by a scene builder lands in the emptied
    // list and waits for the end of the next frame.
    auto loads = std::exchange(pendingLoads_, {});
    for (auto& l : loads) {
        DoLoadScene(l.name, l.mode);
        // Completes even if the builder threw, as DoLoadScene only logs that. Coroutines were
        // already stepped this frame, so one awaiting the load goes on in the next frame at the
        // earliest.
        if (l.op) l.op->Complete();
    }
}

void Engine::SurviveSceneLoads(SceneObject* object) {
    // Marks the root because DoLoadScene tests only objects without a parent; the whole tree is
    // kept with it.
    if (object) object->root()->persistent_ = true;
}

// Answers the earliest created match, leaving out inactive objects and those queued for
// destruction. The pointer does not own the object.
SceneObject* Engine::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->pendingDestroy_ && o->name_ == name && o->activatedInTree())
            return o.get();
    return nullptr;
}

std::vector<std::shared_ptr<SceneObject>> Engine::Objects() const {
    return objects_;
}

bool Engine::SendMessage(const std::string& objectName, const std::string& method,
                         const std::string& text) {
    // From another thread the message is posted and the answer true means only that it was handed
    // over, not that a receiver was found.
    if (!IsMainThread() || Current() != this) {
        Post([this, objectName, method, text] { SendMessage(objectName, method, text); });
        return true;
    }
    auto* o = Find(objectName);
    if (!o) {
        Debug::LogWarning("SendMessage " + method + ": no object named " + objectName);
        return false;
    }
    for (auto& c : std::vector(o->components_)) {
        if (c->destroyed_) continue;
        auto it = c->messages_.find(method);
        if (it == c->messages_.end()) continue;
        // Copied because the handler may replace its own registration or destroy its component
        // while it runs.
        auto fn = it->second;
        Guard([&] { fn(text); });
        // The first component with a handler for the method takes the message, and a handler that
        // throws still counts as having received it.
        return true;
    }
    Debug::LogWarning("SendMessage " + method + " has no receiver!");
    return false;
}

// --- scenes -------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const {
    return scenes_.count(name) > 0;
}

void Engine::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
    templates_[name] = std::move(builder);
}

bool Engine::HasTemplate(const std::string& name) const {
    return templates_.count(name) > 0;
}

std::shared_ptr<SceneObject> Engine::CreateFromTemplate(const std::string& name,
                                                        SceneObject* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        Debug::LogError("Template '" + name + "' couldn't be instantiated: it is not registered");
        return nullptr;
    }
    std::shared_ptr<SceneObject> root;
    const auto builder = it->second;  // a builder may register templates
    Guard([&] { root = builder ? builder() : nullptr; });
    // Covers an empty builder, one that answers null and one that threw, whose exception is
    // already logged.
    if (!root) {
        Debug::LogError("Template '" + name + "' made no object");
        return nullptr;
    }
    root->SetParent(parent);
    return root;
}

// Inside a frame the load waits for EndOfFrame, so the scene is not replaced under running hooks.
// True means accepted, not yet loaded.
bool Engine::LoadScene(const std::string& name, SceneLoadKind mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded: it is not registered");
        return false;
    }
    if (inFrame_)
        pendingLoads_.push_back({name, mode, nullptr});
    else
        DoLoadScene(name, mode);
    return true;
}

std::shared_ptr<LoadOperation> Engine::LoadSceneAsync(const std::string& name, SceneLoadKind mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded: it is not registered");
        return nullptr;
    }
    auto op = std::make_shared<LoadOperation>();
    // Queued even outside a frame, so the operation completes at the end of the next frame that
    // runs. An unregistered scene gave null above, which must not be awaited.
    pendingLoads_.push_back({name, mode, op});
    return op;
}

void Engine::DoLoadScene(const std::string& name, SceneLoadKind mode) {
    if (mode == SceneLoadKind::Replace) {
        // Destroying the roots takes their children along.
        for (auto& o : std::vector(objects_))
            if (!o->destroyed_ && !o->parent_ && !o->persistent_) DestroyNow(*o);
        activeScene_ = name;
    } else if (activeScene_.empty()) {
        // Without Replace the existing objects stay, and the name is taken only if no scene was
        // active yet.
        activeScene_ = name;
    }
    // Copied, so a builder that registers a scene under its own name does not destroy the function
    // it is running in.
    auto builder = scenes_[name];
    Guard([&] { builder(*this); });
}

// --- coroutines ---------------------------------------------------------------------------

int Engine::StartRoutine(Coroutine coroutine) {
    return StartRoutine(nullptr, std::move(coroutine));
}

// Answers 0 when nothing was started. A coroutine that finishes in its first step still gets an
// id, but is never stored, so stopping it later does nothing.
int Engine::StartRoutine(Component* owner, Coroutine coroutine) {
    if (!coroutine.valid()) return 0;
    if (owner && owner->destroyed_) return 0;
    int id = nextRoutineId_++;
    bool finished = false;
    Guard([&] { finished = coroutine.Begin(); });
    if (finished || coroutine.done()) {
        // An exception in the coroutine's body is kept in its promise and does not reach Guard, so
        // it has to be logged from there.
        if (auto f = coroutine.failure()) Debug::LogException(f);
        return id;
    }
    Running r{id, owner, {}, std::move(coroutine)};
    // The raw pointer is for matching in StopRoutines; the weak one tells whether the owner still
    // exists.
    if (owner) r.ownerRef = owner->weak_from_this();
    coroutines_.push_back(std::move(r));
    return id;
}

void Engine::StopRoutine(int id) {
    // Erasing the entry destroys the coroutine's frame, along with any child coroutine it is
    // awaiting.
    std::erase_if(coroutines_, [id](const Running& r) { return r.id == id; });
}

void Engine::StopRoutines(Component* owner) {
    std::erase_if(coroutines_, [owner](const Running& r) { return r.owner == owner; });
}

void Engine::StepRoutines() {
    int frame = frameCount_;
    // Steps may start or stop coroutines: walk by id over a snapshot of ids.
    std::vector<int> ids;
    // Routines started during this pass are not in the list; their first step has already run in
    // StartRoutine.
    for (auto& r : coroutines_) ids.push_back(r.id);
    for (int id : ids) {
        auto it = std::find_if(coroutines_.begin(), coroutines_.end(),
                               [id](const Running& r) { return r.id == id; });
        if (it == coroutines_.end()) continue;
        if (it->owner) {
            auto owner = it->ownerRef.lock();
            if (!owner || owner->destroyed_) {
                coroutines_.erase(it);
                continue;
            }
            // An inactive owner holds its routines without ending them. A WaitSeconds keeps its
            // due time meanwhile, so it may be over as soon as the owner is active again.
            if (!owner->isActiveAndEnabled()) continue;
        }
        // Move it out while it runs, so a step that starts others cannot move it under us.
        Coroutine co = std::move(it->coroutine);
        bool finished = false;
        Guard([&] { finished = co.Step(frame); });
        // Looked up again because the step may have added or erased entries, which invalidates the
        // iterator.
        it = std::find_if(coroutines_.begin(), coroutines_.end(),
                          [id](const Running& r) { return r.id == id; });
        if (it == coroutines_.end()) continue;  // stopped from inside its own step
        if (finished || co.done()) {
            if (auto f = co.failure()) Debug::LogException(f);
            coroutines_.erase(it);
        } else {
            // Put back to be polled next frame. This is also where a routine ends up when its wait
            // predicate threw: Guard logged it, and the predicate is asked again.
            it->coroutine = std::move(co);
        }
    }
}

}  // namespace vorn::engine
