#include "engine/core/Coroutine.h"

#include "engine/core/Engine.h"

namespace vorn::engine {
namespace {
int CurrentFrame() {
    auto* e = Engine::Current();
    return e ? e->frameCount() : 0;
}
double FrameTime() {
    auto* e = Engine::Current();
    return e ? e->time() : 0.0;
}
double RealTime() {
    auto* e = Engine::Current();
    return e ? e->realTimeSinceStart() : 0.0;
}
}  // namespace

bool Coroutine::Begin() {
    if (done()) return true;
    handle_.resume();
    return handle_.done();
}

bool Coroutine::Step(int frame) {
    if (done()) return true;
    auto& p = handle_.promise();
    // Something awaited in this frame waits at least until the next one.
    if (p.suspendedFrame >= frame) return false;
    if (p.ready && !p.ready()) return false;
    handle_.resume();
    return handle_.done();
}

bool Coroutine::ChildAwaiter::await_suspend(Handle parent) {
    if (child.Begin()) return false;  // finished at once: go on without suspending
    Coroutine* c = &child;            // lives in the parent's frame until the parent resumes
    detail::Suspend(parent, [c] { return c->Step(CurrentFrame()); });
    // The child just suspended in this frame; let the parent be polled in the same pass so
    // that the child's own wait decides when both go on.
    parent.promise().suspendedFrame = -1;
    return true;
}

namespace detail {
void Suspend(Coroutine::Handle h, std::function<bool()> ready) {
    h.promise().ready = std::move(ready);
    h.promise().suspendedFrame = CurrentFrame();
}
}  // namespace detail

void NextFrame::await_suspend(Coroutine::Handle h) const {
    detail::Suspend(h, nullptr);
}

void WaitFixedStep::await_suspend(Coroutine::Handle h) const {
    auto* e = Engine::Current();
    const int step = e ? e->fixedStepCount() : 0;
    detail::Suspend(h, [step] {
        auto* engine = Engine::Current();
        return !engine || engine->fixedStepCount() > step;
    });
}

void WaitSeconds::await_suspend(Coroutine::Handle h) const {
    double due = FrameTime() + seconds;
    detail::Suspend(h, [due] { return FrameTime() >= due; });
}

void WaitRealSeconds::await_suspend(Coroutine::Handle h) const {
    double due = RealTime() + seconds;
    detail::Suspend(h, [due] { return RealTime() >= due; });
}

}  // namespace vorn::engine
