#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

enum class SceneLoadKind { Replace, Add };

// The frame loop and scene of the stand-in engine. The thread that makes the Engine is its
// main thread; only that thread runs frames and touches objects. One Engine exists at a time
// and is reachable as Engine::Current() (the frame-time getters may be read from any thread).
class Engine {
public:
    explicit Engine(std::shared_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    // True on the main thread of the current engine; false without one.
    static bool IsMainThread();
    // Scene objects, the UI's shared state and every class whose contract says so belong to
    // the main thread. A debug build stops the process with a report when another thread
    // calls such an operation (a worker or I/O thread must post that work); a release build
    // does not check. Called through VORN_MAIN_THREAD_ONLY (MainThreadCheck.h), which a
    // release build compiles out.
    void RequireMainThread(const char* operation) const;
    // Making and destroying scene objects is refused off the main thread in every build (one
    // thread-id compare): true, and one error naming the caller's thread and the object, when
    // the call must not go on.
    bool RefusedOffMainThread(const char* operation, std::string_view object) const;
    std::thread::id mainThreadId() const { return mainThread_; }
    // Distinct for every engine made in this process: state that belongs to one run of the
    // application (a quit, say) can tell a later engine from the one it was recorded with.
    uint64_t runId() const { return runId_; }

    Clock& clock() const { return *clock_; }
    std::shared_ptr<Clock> sharedClock() const { return clock_; }

    // --- frames -------------------------------------------------------------------------
    // One frame: time advances from the clock, posted work runs, then Start, the fixed steps,
    // Update, coroutines, AfterUpdate, and the end-of-frame destruction and scene loads.
    void RunFrame();
    void RunFrames(int n);
    // Runs frames until the predicate holds or the real-time timeout passes; true if it held.
    bool RunUntil(const std::function<bool()>& predicate, double timeoutSeconds);
    // Real-time loop paced to the target frame rate (the platform's default while unset),
    // until a quit is requested.
    void Run();

    int frameCount() const { return frameCount_; }
    // Scaled frame time in seconds since start-up, as read at the start of the frame.
    double time() const { return time_; }
    double frameDelta() const { return deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    // Real time since start-up, read from the clock now.
    double realTimeSinceStart() const { return clock_->Now() - startSeconds_; }
    double timeRate() const { return timeScale_; }
    void SetTimeRate(double scale) { timeScale_ = scale; }
    // Fixed steps: each frame runs OnFixedStep once for every whole fixedStep of scaled
    // time that has passed since the last step (at most maximumDeltaTime's worth per frame).
    double fixedStep() const { return fixedDeltaTime_; }
    // Ignored unless positive.
    void SetFixedStep(double seconds);
    static constexpr double kMaximumDeltaTime = 1.0 / 3;
    // Fixed steps run so far.
    int fixedStepCount() const { return fixedStepCount_; }
    // -1 (unset) until the game sets one; Run then paces at kDefaultFrameRate.
    int frameRateCap() const { return frameRateCap_; }
    void SetFrameRateCap(int fps) { frameRateCap_ = fps; }
    static constexpr int kDefaultFrameRate = 30;

    // Runs on the main thread at the start of the next frame, or at quit when no frame comes
    // first; any thread. After quit the action is reported on the console and not run.
    void Post(std::function<void()> action);

    // --- application --------------------------------------------------------------------
    // Asks the loop to quit at the end of the current frame (Application::Quit).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Quits now: posted work runs, then OnApplicationQuit once to every live component, then
    // everything is destroyed and the preferences are saved. Later calls do nothing.
    void Quit();
    bool hasQuit() const { return hasQuit_; }
    // From the start of Quit on: no new hand-off should be set up any more.
    bool isQuitting() const { return quitting_ || hasQuit_; }
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool isPaused() const { return paused_; }
    bool isFocused() const { return focused_; }

    // --- objects ------------------------------------------------------------------------
    // Null off the main thread (refused).
    std::shared_ptr<SceneObject> CreateSceneObject(const std::string& name);
    // Destruction takes effect at the end of the frame (now, outside a frame). Refused off the
    // main thread.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DestroyAtOnce(SceneObject* object);
    void SurviveSceneLoads(SceneObject* object);
    // An active object by name, or null.
    SceneObject* Find(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> FindFirst() const {
        for (auto& o : objects_) {
            if (o->IsDestroyed() || o->pendingDestroy_) continue;
            if (auto c = o->Get<T>()) return c;
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<SceneObject>> Objects() const;

    // Calls the method that a component of the named object registered, with the text.
    // Off the main thread it is delivered at the next frame. A missing object or method is
    // reported on the console; answers false when it was not delivered (main thread).
    bool SendMessage(const std::string& objectName, const std::string& method,
                     const std::string& text);

    // --- scenes -------------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // A single load destroys every object not marked persistent, then builds the scene.
    // Inside a frame the load happens at the end of it. False for an unknown scene.
    bool LoadScene(const std::string& name, SceneLoadKind mode = SceneLoadKind::Replace);
    std::shared_ptr<LoadOperation> LoadSceneAsync(const std::string& name,
                                                  SceneLoadKind mode = SceneLoadKind::Replace);
    const std::string& activeSceneName() const { return activeScene_; }

    // --- object templates ---------------------------------------------------------------
    // A template is a builder that makes a new object tree and answers its root; it sets the
    // tree's references itself, so a builder that wants them set before any hook runs makes
    // the root inactive and activates it last.
    using TemplateBuilder = std::function<std::shared_ptr<SceneObject>()>;
    void RegisterTemplate(const std::string& name, TemplateBuilder builder);
    bool HasTemplate(const std::string& name) const;
    // A new instance under parent (a root object when null); null for an unknown template or
    // a builder that made nothing or failed (logged).
    std::shared_ptr<SceneObject> CreateFromTemplate(const std::string& name,
                                                    SceneObject* parent = nullptr);

    // --- coroutines ---------------------------------------------------------------------
    // Owner-less coroutine: stopped only by StopRoutine or engine shutdown.
    int StartRoutine(Coroutine coroutine);
    int StartRoutine(Component* owner, Coroutine coroutine);
    void StopRoutine(int id);
    void StopRoutines(Component* owner);
    int runningRoutines() const { return static_cast<int>(coroutines_.size()); }

private:
    friend class SceneObject;
    friend class Component;

    struct Running {
        int id;
        Component* owner;  // null for owner-less ones
        std::weak_ptr<Component> ownerRef;
        Coroutine coroutine;
    };

    void Register(const std::shared_ptr<Component>& c);
    void Awaken(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void ActivateTree(SceneObject& o);
    void DeactivateTree(SceneObject& o);
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void EndOfFrame();
    void StepRoutines();
    void RunFixedSteps(const std::vector<std::shared_ptr<Component>>& live, double delta);
    void DoLoadScene(const std::string& name, SceneLoadKind mode);
    std::vector<std::shared_ptr<Component>> LiveComponents() const;
    void RunPosted();
    // Calls a lifecycle hook, logging a failure as the engine logs an unhandled one.
    template <class F>
    void Guard(F&& f);

    std::shared_ptr<Clock> clock_;
    std::thread::id mainThread_;
    const uint64_t runId_;
    double startSeconds_ = 0;
    double lastFrameClock_ = 0;
    std::atomic<int> frameCount_{0};
    std::atomic<double> time_{0};
    std::atomic<double> deltaTime_{0};
    std::atomic<double> unscaledTime_{0};
    std::atomic<double> timeScale_{1.0};
    std::atomic<int> frameRateCap_{-1};
    double fixedDeltaTime_ = 0.02;
    double fixedTimeOwed_ = 0;
    int fixedStepCount_ = 0;
    std::atomic<bool> quitRequested_{false};
    // Atomic: Application::isRunning and the pause and focus state are read off the main thread.
    std::atomic<bool> hasQuit_{false};
    std::atomic<bool> quitting_{false};
    bool inFrame_ = false;
    std::atomic<bool> paused_{false};
    std::atomic<bool> focused_{true};

    std::vector<std::shared_ptr<SceneObject>> objects_;   // creation order
    std::vector<std::shared_ptr<Component>> components_;  // registration order
    // Held: an object queued here may lose its last other owner before the end of the frame.
    std::vector<std::shared_ptr<SceneObject>> destroyQueue_;
    std::vector<std::shared_ptr<Component>> componentDestroyQueue_;

    std::map<std::string, SceneBuilder> scenes_;
    std::map<std::string, TemplateBuilder> templates_;
    std::string activeScene_;
    struct PendingLoad {
        std::string name;
        SceneLoadKind mode;
        std::shared_ptr<LoadOperation> op;
    };
    std::vector<PendingLoad> pendingLoads_;

    std::vector<Running> coroutines_;
    int nextRoutineId_ = 1;

    // Any thread posts, the main thread drains.
    vorn::Mutex postedMutex_;
    std::vector<std::function<void()>> posted_ GUARDED_BY(postedMutex_);
    bool postClosed_ GUARDED_BY(postedMutex_) = false;  // set at the end of Quit
};

}  // namespace vorn::engine
