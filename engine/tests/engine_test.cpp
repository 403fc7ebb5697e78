/*
 * Drives an Engine on a hand-moved clock and checks the order of hooks, scene loads, coroutines,
 * messages and destruction, and beside it the thread pool and the log sinks. Recorder components
 * append their hooks to one shared list, and the fixture's Frame moves the clock and then runs one
 * frame, so a test scripts time and reads back the exact sequence. Outside a frame Destroy acts at
 * once, while inside one it waits for the end of the frame, and many tests turn on that
 * difference.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Clone.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/Renderer.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/VisibilityListener.h"

using namespace vorn::engine;

namespace {

// Outlives each test, so the fixture has to clear it. It has no lock, which is enough because the
// recorded hooks run on the test's own thread.
std::vector<std::string> g_events;

// Writes each hook as tag, dot and hook name, so that several objects can share one list.
// OnApplicationQuit is the exception and is written as ".Quit".
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { g_events.push_back(tag_ + ".Awake"); }
    void OnEnabled() override { g_events.push_back(tag_ + ".OnEnabled"); }
    void Start() override { g_events.push_back(tag_ + ".Start"); }
    void Update() override { g_events.push_back(tag_ + ".Update"); }
    void AfterUpdate() override { g_events.push_back(tag_ + ".AfterUpdate"); }
    void OnDisable() override { g_events.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(tag_ + ".OnDestroy"); }
    void OnApplicationQuit() override { g_events.push_back(tag_ + ".Quit"); }

private:
    std::string tag_;
};

struct EngineTest : ::testing::Test {
    // Declared before the engine because members are built in this order and the engine is
    // constructed from the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    void SetUp() override {
        g_events.clear();
        PlayerPreferences::OpenInMemory();
    }
    // The clock moves first, so a wait that runs out within this step is already over when the
    // frame looks at it.
    void Frame(double seconds = 1.0 / 30) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
};

TEST_F(EngineTest, LifecycleOrderOverFrames) {
    auto go = SceneObject::Create("a");
    go->Attach<Recorder>("a");
    // Attach itself runs Awake and OnEnabled on an active object. Start is still missing because
    // it waits for the first frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnabled"}));
    Frame();
    Frame();
    engine.RunFrame();  // a frame that destroys
    g_events.clear();
    struct Killer : Component {
        SceneObject* victim;
        explicit Killer(SceneObject* v) : victim(v) {}
        void Update() override {
            // Called during a frame, so it only queues the object. The victim is still whole when
            // this returns.
            Engine::Current()->Destroy(victim);
            g_events.push_back("destroy-asked");
        }
    };
    auto k = SceneObject::Create("k");
    k->Attach<Killer>(go.get());
    Frame();
    // The victim still gets its AfterUpdate in the frame that asked for its end, and only then
    // OnDisable and OnDestroy. The Killer attached later updates after it, which is why "a.Update"
    // comes first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Update", "destroy-asked", "a.AfterUpdate",
                                                  "a.OnDisable", "a.OnDestroy"}));
    // The test's own shared_ptr keeps the object's memory, so its state can still be read after
    // the engine has let it go.
    EXPECT_TRUE(go->IsDestroyed());
    EXPECT_EQ(engine.Find("a"), nullptr);
}

TEST_F(EngineTest, StartRunsBeforeFirstUpdateAndOnlyOnce) {
    auto go = SceneObject::Create("a");
    go->Attach<Recorder>("a");
    Frame();
    Frame();
    // Two frames give two pairs of Update and AfterUpdate but a single Start.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnabled", "a.Start", "a.Update",
                                                  "a.AfterUpdate", "a.Update", "a.AfterUpdate"}));
}

TEST_F(EngineTest, InactiveObjectWakesWhenActivated) {
    auto go = SceneObject::Create("a");
    go->SetActivated(false);
    go->Attach<Recorder>("a");
    Frame();
    // Attaching to an inactive object runs no hook at all, not even Awake, and frames pass it by.
    EXPECT_TRUE(g_events.empty());
    go->SetActivated(true);
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnabled", "a.Start", "a.Update",
                                                  "a.AfterUpdate"}));
}

TEST_F(EngineTest, SingleLoadKeepsOnlyPersistentObjects) {
    engine.RegisterScene("next", [](Engine& e) { e.CreateSceneObject("built"); });
    auto keep = SceneObject::Create("keep");
    auto child = SceneObject::Create("child");
    child->SetParent(keep.get());
    // Marking the child has to save the whole tree: if only the child were kept, its parent would
    // be destroyed with the old scene.
    engine.SurviveSceneLoads(child.get());  // marks its root, as the engine does
    auto drop = SceneObject::Create("drop");
    // Outside a frame the load is finished when the call returns, so the results can be checked
    // without running a frame.
    EXPECT_TRUE(engine.LoadScene("next"));
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_FALSE(child->IsDestroyed());
    EXPECT_TRUE(drop->IsDestroyed());
    EXPECT_NE(engine.Find("built"), nullptr);
    EXPECT_EQ(engine.activeSceneName(), "next");
    // An added scene leaves the present objects alone, so the builder's second "built" joins the
    // first and the count is 2. A single load would have replaced it and given 1.
    EXPECT_TRUE(engine.LoadScene("next", SceneLoadKind::Add));
    int built = 0;
    for (auto& o : engine.Objects()) built += o->name() == "built";
    EXPECT_EQ(built, 2);

    LogCapture log;
    // An unknown name is reported through the return value and one logged error, not by an
    // exception.
    EXPECT_FALSE(engine.LoadScene("missing"));
    EXPECT_EQ(log.Count(LogKind::Error, "missing"), 1);
}

TEST_F(EngineTest, SceneLoadInsideFrameHappensAtItsEnd) {
    engine.RegisterScene("s", [](Engine& e) { e.CreateSceneObject("built"); });
    auto op = engine.LoadSceneAsync("s");
    ASSERT_TRUE(op);
    // The call only hands back an operation. Nothing is built until a frame has run.
    EXPECT_FALSE(op->isDone());
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(engine.Find("built"), nullptr);
}

// The list and the flag are references into the caller, so they must outlive the coroutine. The
// operation is taken by value, and the coroutine's frame shares its ownership.
Coroutine Steps(std::vector<std::string>& out, std::shared_ptr<LoadOperation> op, bool& flag) {
    out.push_back("begin");
    co_await NextFrame{};
    out.push_back("next-frame");
    co_await WaitSeconds{1.0};
    out.push_back("after-1s");
    co_await WaitUntil([&flag] { return flag; });
    out.push_back("until");
    co_await op;
    out.push_back("op-done");
}

TEST_F(EngineTest, CoroutineStepsFollowTheClock) {
    std::vector<std::string> out;
    bool flag = false;
    auto op = std::make_shared<LoadOperation>();
    auto go = SceneObject::Create("runner");
    auto owner = go->Attach<Recorder>("r");
    owner->StartRoutine(Steps(out, op, flag));
    // StartRoutine runs the body at once up to its first co_await, before any frame.
    EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
    // The frame at 0.1 s resumes the routine and starts the one-second wait, due at 1.1 s. The
    // next frames stand at 0.6 and 1.09 s, still too early, and the one at 1.11 s passes it.
    Frame(0.1);
    EXPECT_EQ(out.back(), "next-frame");
    Frame(0.5);
    EXPECT_EQ(out.back(), "next-frame");
    Frame(0.49);
    EXPECT_EQ(out.back(), "next-frame");
    Frame(0.02);
    EXPECT_EQ(out.back(), "after-1s");
    // The flag is still false in this frame, so the routine stays where it is. The condition is
    // asked again in the next one.
    Frame();
    flag = true;
    Frame();
    EXPECT_EQ(out.back(), "until");
    op->Complete();
    Frame();
    EXPECT_EQ(out.back(), "op-done");
    // A routine that has run to its end is no longer counted, even though its owner is still
    // alive.
    EXPECT_EQ(engine.runningRoutines(), 0);
}

Coroutine Child(std::vector<std::string>& out) {
    out.push_back("child-begin");
    co_await WaitSeconds{0.5};
    out.push_back("child-end");
}

// The awaited child starts inside the parent's own first step. An exception thrown here leaves the
// coroutine, and the engine has to catch it.
Coroutine Parent(std::vector<std::string>& out) {
    co_await Child(out);
    out.push_back("parent-after-child");
    throw std::runtime_error("boom");
}

TEST_F(EngineTest, AwaitedChildRunsInsideParentAndFailuresAreLogged) {
    LogCapture log;
    std::vector<std::string> out;
    engine.StartRoutine(Parent(out));
    EXPECT_EQ(out, (std::vector<std::string>{"child-begin"}));
    Frame(0.3);
    EXPECT_EQ(out.size(), 1u);
    Frame(0.3);
    // The clock stands at 0.6 s, past the child's 0.5 s wait. The child ends and the parent goes
    // on in the same frame, with no extra frame between them.
    EXPECT_EQ(out, (std::vector<std::string>{"child-begin", "child-end", "parent-after-child"}));
    EXPECT_EQ(log.Count(LogKind::Exception, "boom"), 1);
    // The routine that threw has been dropped, so it is neither resumed nor logged again.
    EXPECT_EQ(engine.runningRoutines(), 0);
}

Coroutine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST_F(EngineTest, CoroutineStopsWithItsOwner) {
    int ticks = 0;
    auto go = SceneObject::Create("runner");
    auto owner = go->Attach<Recorder>("r");
    owner->StartRoutine(Forever(ticks));
    Frame();
    Frame();
    // One tick comes from StartRoutine, which runs to the first co_await, and one from each of the
    // two frames.
    EXPECT_EQ(ticks, 3);
    engine.Destroy(go.get());  // outside a frame: at once
    Frame();
    // The loop in the routine never ends by itself, so an unchanged count shows that destroying
    // the owner stopped it.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.runningRoutines(), 0);
}

TEST_F(EngineTest, SendMessageDeliversOrReports) {
    struct Listener : Component {
        std::string got;
        Listener() {
            // The handler is found by the name given here, and it keeps a pointer to this
            // component.
            RegisterMessage("OnText", [this](const std::string& t) { got = t; });
        }
    };
    auto go = SceneObject::Create("AndroidNativeListenner");
    auto l = go->Attach<Listener>();
    // On the main thread the handler has run by the time the call returns, so the text can be read
    // right away.
    EXPECT_TRUE(engine.SendMessage("AndroidNativeListenner", "OnText", "hi"));
    EXPECT_EQ(l->got, "hi");

    LogCapture log;
    EXPECT_FALSE(engine.SendMessage("nobody", "OnText", "x"));
    EXPECT_FALSE(engine.SendMessage("AndroidNativeListenner", "Missing", "x"));
    // One warning is for the unknown object and one for the unknown message on a known object.
    EXPECT_EQ(log.Count(LogKind::Warning), 2);

    std::thread([&] {
        engine.SendMessage("AndroidNativeListenner", "OnText", "from-java");
    }).join();
    // The worker has been joined, yet the text is unchanged: a message from another thread is held
    // back and delivered by the next frame on the main thread.
    EXPECT_EQ(l->got, "hi");
    Frame();
    EXPECT_EQ(l->got, "from-java");
}

TEST_F(EngineTest, QuitReachesEveryLiveComponentOnce) {
    auto a = SceneObject::Create("a");
    a->Attach<Recorder>("a");
    auto b = SceneObject::Create("b");
    // Switched off before the Recorder is attached, so this component is never woken. It must
    // still hear of the quit.
    b->SetActivated(false);
    b->Attach<Recorder>("b");
    Frame();
    g_events.clear();
    Application::Quit();
    Frame();
    EXPECT_TRUE(engine.hasQuit());
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a.Quit"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "b.Quit"), 1);
    EXPECT_TRUE(a->IsDestroyed());
    // The engine has already quit, so a second request must not run the hooks again.
    engine.Quit();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a.Quit"), 1);
}

TEST_F(EngineTest, FailingHookIsLoggedAndOthersStillRun) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("update failed"); }
    };
    LogCapture log;
    // The returned pointers are dropped at once. The engine's own reference keeps the object alive
    // for the frame.
    SceneObject::Create("t")->Attach<Thrower>();
    auto r = SceneObject::Create("r");
    r->Attach<Recorder>("r");
    Frame();
    EXPECT_EQ(log.Count(LogKind::Exception, "update failed"), 1);
    // The thrower was created first, so its exception must not end the round of updates before
    // this Recorder's turn.
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "r.Update"), g_events.end());
}

TEST(ThreadPoolTest, RunsInOrderOnOneThreadAndDrainsAtShutdown) {
    std::vector<int> seen;
    {
        // A single worker runs the jobs one after another, so the plain vector needs no lock. The
        // end of the block destroys the pool, which finishes the queue first, and only then is the
        // vector read.
        ThreadPool pool(1);
        for (int i = 0; i < 100; ++i) pool.Enqueue([&seen, i] { seen.push_back(i); });
        // An exception must cost only its own job. The worker has to survive it to run the job
        // after it, which makes 101 entries: 0 to 99 and then 100.
        pool.Enqueue([] { throw std::runtime_error("job failed"); });
        pool.Enqueue([&seen] { seen.push_back(100); });
    }
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(seen[i], i);

    // With four workers the order is open, so only an atomic total is checked.
    ThreadPool pool(4);
    std::atomic<int> n{0};
    for (int i = 0; i < 1000; ++i) pool.Enqueue([&n] { ++n; });
    pool.Shutdown();
    EXPECT_EQ(n.load(), 1000);
    // After shutdown a job is refused with false instead of being left in a queue that no thread
    // will empty.
    EXPECT_FALSE(pool.Enqueue([] {}));
}

}  // namespace

namespace {

// Hooks that destroy themselves or their object while being destroyed or woken.
struct SelfDestroyer : Component {
    enum class How { DestroySelf, DestroyOwnObjectNow };
    How how;
    int* destroyed;
    SelfDestroyer(How h, int* count) : how(h), destroyed(count) {}
    void OnDestroy() override {
        // Counted before destroying anything, so a nested second run of the hook would raise the
        // count to 2.
        ++*destroyed;
        auto* e = Engine::Current();
        if (how == How::DestroySelf)
            e->Destroy(this);
        else if (sceneObject())
            e->DestroyAtOnce(sceneObject());
    }
};

TEST_F(EngineTest, DestroyFromInsideOnDestroyRunsItOnce) {
    for (auto how : {SelfDestroyer::How::DestroySelf, SelfDestroyer::How::DestroyOwnObjectNow}) {
        int count = 0;
        // Outside a frame destruction is immediate; inside one it is queued.
        auto go = SceneObject::Create("d");
        go->Attach<SelfDestroyer>(how, &count);
        engine.Destroy(go.get());
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(go->IsDestroyed());

        count = 0;
        // Repeats the case from inside an Update, where Destroy is queued. The counter pointer
        // doubles as a marker: once it is null, the later frames spawn nothing.
        struct Spawner : Component {
            SelfDestroyer::How how;
            int* count;
            Spawner(SelfDestroyer::How h, int* c) : how(h), count(c) {}
            void Update() override {
                if (!count) return;
                auto o = SceneObject::Create("spawned");
                o->Attach<SelfDestroyer>(how, count);
                Engine::Current()->Destroy(o.get());
                count = nullptr;
            }
        };
        auto s = SceneObject::Create("s");
        s->Attach<Spawner>(how, &count);
        Frame();
        // The first frame spawns, queues and destroys. This one would show a destruction left in
        // the queue and run a second time.
        Frame();
        EXPECT_EQ(count, 1);
        engine.DestroyAtOnce(s.get());
    }
}

TEST_F(EngineTest, QueuedDestroyOfObjectFreedEarlierInTheFrame) {
    // Nothing outside the engine holds these objects: the queued child is gone by the end
    // of the frame, destroyed with its parent.
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            auto* e = Engine::Current();
            auto parent = SceneObject::Create("parent");
            auto child = SceneObject::Create("child");
            child->Attach<Recorder>("child");
            child->SetParent(parent.get());
            // Plain pointers are taken before the shared ones are reset. The objects stay alive
            // through the engine's references until the DestroyAtOnce below.
            SceneObject* p = parent.get();
            SceneObject* c = child.get();
            parent.reset();
            child.reset();
            // The child and then its component go into the queue, and destroying the parent takes
            // both away at once. When the frame reaches its queue, both entries stand for
            // something already destroyed and must be passed over.
            e->Destroy(c);
            e->Destroy(c->components().front().get());
            e->DestroyAtOnce(p);
        }
    };
    SceneObject::Create("s")->Attach<Spawner>();
    Frame();
    Frame();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "child.OnDestroy"), 1);
    EXPECT_EQ(engine.Find("child"), nullptr);
}

}  // namespace

namespace {

TEST_F(EngineTest, ParentingThatWouldMakeALoopIsRefused) {
    LogCapture log;
    auto a = SceneObject::Create("a");
    auto b = SceneObject::Create("b");
    auto c = SceneObject::Create("c");
    b->SetParent(a.get());
    c->SetParent(b.get());
    // The chain runs from c to b to a, so accepting this would leave the tree without a root, and
    // a walk up the parents would never end.
    a->SetParent(c.get());  // c is a's grandchild
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->root(), a.get());
    EXPECT_TRUE(a->activatedInTree());
    EXPECT_GE(log.Count(LogKind::Error, "a"), 1);

    auto gone = SceneObject::Create("gone");
    engine.DestroyAtOnce(gone.get());
    c->SetParent(gone.get());  // a destroyed parent would be freed under its child
    // A refused parent changes nothing: c stays under b instead of being cut loose.
    EXPECT_EQ(c->parent(), b.get());
    EXPECT_TRUE(gone->children().empty());
}

}  // namespace

namespace {

TEST_F(EngineTest, OnDestroyDestroyingASiblingNow) {
    struct SiblingKiller : Component {
        SceneObject* sibling;
        explicit SiblingKiller(SceneObject* s) : sibling(s) {}
        // Runs while the parent's children are being destroyed, so it removes an object from the
        // very set that is being worked through.
        void OnDestroy() override { Engine::Current()->DestroyAtOnce(sibling); }
    };
    auto parent = SceneObject::Create("parent");
    auto first = SceneObject::Create("first");
    auto second = SceneObject::Create("second");
    first->SetParent(parent.get());
    second->SetParent(parent.get());
    second->Attach<Recorder>("second");
    first->Attach<SiblingKiller>(second.get());
    second.reset();  // only the engine holds it now
    engine.DestroyAtOnce(parent.get());
    // The second child can be reached both from its sibling's hook and from its parent, but its
    // own hook must run once.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "second.OnDestroy"), 1);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(EngineTest, DeactivatingFromInsideActivationStopsIt) {
    struct Deactivator : Component {
        // Picks the hook that switches the object off, since stopping after Awake and stopping
        // after OnEnabled are separate cases.
        bool inAwake;
        explicit Deactivator(bool awake) : inAwake(awake) {}
        void Awake() override {
            if (inAwake) sceneObject()->SetActivated(false);
        }
        void OnEnabled() override {
            if (!inAwake) sceneObject()->SetActivated(false);
        }
    };
    // Deactivated by the first component's OnEnabled: the second is not woken.
    auto go = SceneObject::Create("a");
    go->SetActivated(false);
    go->Attach<Deactivator>(false);
    go->Attach<Recorder>("r");
    go->SetActivated(true);
    EXPECT_FALSE(go->activated());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_events.empty()) << g_events.front();

    // Deactivated by a component's own Awake when added: it is not enabled.
    auto other = SceneObject::Create("b");
    auto d = other->Attach<Deactivator>(true);
    EXPECT_FALSE(other->activated());
    other->Attach<Recorder>("b");
    other->SetActivated(true);  // woken now; the Deactivator is enabled only now
    // The Deactivator's Awake already ran when it was attached and must not run again. If it did,
    // it would switch the object off once more and the Recorder would not be woken.
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.Awake", "b.OnEnabled"}));
    EXPECT_TRUE(d->isActiveAndEnabled());
}

}  // namespace

namespace {

TEST(ThreadPoolTest, ShutdownFromOwnJobAndFromSeveralThreads) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool(2);
        // Holds the first job back until all the others have been queued, so that they are
        // accepted before the shutdown begins.
        std::atomic<bool> go{false};
        pool.Enqueue([&] {
            while (!go) std::this_thread::yield();
            pool.Shutdown();  // from inside: must not try to join its own thread
            ++ran;
        });
        for (int i = 0; i < 50; ++i) pool.Enqueue([&ran] { ++ran; });
        go = true;
        std::vector<std::thread> closers;
        // Three outside threads and the pool's own job ask for the shutdown at about the same
        // time, and every one of these calls has to return.
        for (int i = 0; i < 3; ++i) closers.emplace_back([&pool] { pool.Shutdown(); });
        for (auto& t : closers) t.join();
        EXPECT_FALSE(pool.Enqueue([] {}));
    }
    // The 50 short jobs and the one that called Shutdown: jobs accepted before the shutdown still
    // run.
    EXPECT_EQ(ran.load(), 51);
}

}  // namespace

namespace {

TEST(DebugTest, RemovedSinkIsNeverCalledAgainByALogAlreadyUnderWay) {
    std::mutex m;
    std::condition_variable cv;
    bool inFirst = false, removed = false;
    std::atomic<int> lateCalls{0};
    // Holds a log call open: it reports that it was entered, then waits until the other sink has
    // been removed. Waiting on the condition variable releases the mutex, so the main thread can
    // go on.
    int first = Debug::AddSink([&](const std::string& text, const std::string&, LogKind) {
        if (text != "probe") return;
        std::unique_lock lock(m);
        inFirst = true;
        cv.notify_all();
        cv.wait(lock, [&] { return removed; });
    });
    std::atomic<bool> gone{false};
    int second = Debug::AddSink([&](const std::string& text, const std::string&, LogKind) {
        if (text == "probe" && gone) ++lateCalls;
    });
    std::thread logger([] { Debug::Log("probe"); });
    {
        std::unique_lock lock(m);
        // From here on the logger is known to be inside the first sink, with its log call not yet
        // finished.
        cv.wait(lock, [&] { return inFirst; });
    }
    // Must return while the first sink is still blocked. Waiting for the whole log call would
    // hang, since that sink is released only further down.
    Debug::RemoveSink(second);  // what the sink captured may be freed from here on
    gone = true;
    {
        std::lock_guard lock(m);
        removed = true;
    }
    cv.notify_all();
    logger.join();
    Debug::RemoveSink(first);
    EXPECT_EQ(lateCalls.load(), 0);

    // A handler may remove itself from inside its own call.
    int self = 0;
    // The id is known only once AddSink has returned, so the handler reads it by reference when it
    // is called.
    self = Debug::AddSink(
        [&](const std::string&, const std::string&, LogKind) { Debug::RemoveSink(self); });
    Debug::Log("once");
    // Neither call may hang or crash, the first while the handler removes itself and the second
    // after it is gone.
    Debug::Log("twice");
}

}  // namespace

namespace {

TEST_F(EngineTest, QuitStateReadFromAnotherThread) {
    std::atomic<bool> stop{false};
    std::atomic<int> playing{0};
    // Reads the state in a loop while the main thread pauses and quits. What it counts depends on
    // timing, so only the final state is checked.
    std::thread reader([&] {
        while (!stop) playing += Application::isRunning() ? 1 : 0;
    });
    SceneObject::Create("a")->Attach<Recorder>("a");
    Frame();
    engine.SetPaused(true);
    engine.Quit();
    stop = true;
    reader.join();
    EXPECT_FALSE(Application::isRunning());
}

TEST_F(EngineTest, PauseHookDestroyingAnotherSilencesIt) {
    struct Pauser : Component {
        std::shared_ptr<SceneObject> victim;
        void OnApplicationPause(bool) override {
            if (victim) Engine::Current()->DestroyAtOnce(victim.get());
        }
    };
    struct Listener : Component {
        int* heard;
        explicit Listener(int* h) : heard(h) {}
        void OnApplicationPause(bool) override { ++*heard; }
    };
    int heard = 0;
    // This object is made before the listener's, so its hook comes first. The pointer kept is the
    // component that Attach returns, not the object.
    auto p = SceneObject::Create("p")->Attach<Pauser>();
    p->victim = SceneObject::Create("v");
    p->victim->Attach<Listener>(&heard);
    engine.SetPaused(true);
    // The pause round had already begun when the victim was destroyed, so the engine must check
    // again before calling each hook.
    EXPECT_EQ(heard, 0);
}

// A worker or I/O thread that changes a scene object stops a debug build at once; the main
// thread may make these calls.
TEST_F(EngineTest, SceneObjectChangesOffTheMainThreadStopADebugBuild) {
#ifdef NDEBUG
    // Leaves the test here, so in a release build the calls below are compiled but not run.
    GTEST_SKIP() << "release builds do not check";
#endif
    // In this style each death test starts the test program afresh instead of only forking it,
    // which suits a test that uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto object = SceneObject::Create("held");
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Attach", [&] { object->Attach<Component>(); }},
        {"SetActivated", [&] { object->SetActivated(false); }},
    };
    for (const auto& [name, call] : calls) {
        // The call dies in a child process, so the object in this one is unchanged for the next
        // case.
        EXPECT_DEATH(std::thread(call).join(), std::string(name) + " called off the main thread")
            << name;
    }
    for (const auto& [name, call] : calls) call();  // the main thread may
    EXPECT_FALSE(object->activated());
}

// Making or destroying a scene object on another thread is refused the same way in every
// build (nothing here is a debug-only check): nothing is made or destroyed, and each call
// leaves one error naming the caller's thread and the object.
TEST_F(EngineTest, SceneObjectsAreNeitherMadeNorDestroyedOffTheMainThread) {
    auto object = SceneObject::Create("held");
    auto component = object->Attach<Component>();
    const size_t objects = engine.Objects().size();
    LogCapture log;
    std::shared_ptr<SceneObject> made, copy;
    std::string worker;
    // The results are written by the worker and read only after the join, so they need no lock.
    std::thread([&] {
        std::ostringstream id;
        id << std::this_thread::get_id();
        // A thread id can be turned into text only through a stream. The worker builds the ending
        // that each of its own refusals must carry.
        worker = "refused on thread " + id.str();
        made = SceneObject::Create("from-worker");
        copy = Clone(*object, nullptr);
        engine.Destroy(component.get());
        engine.Destroy(object.get());
        engine.DestroyAtOnce(object.get());
    }).join();
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(engine.Objects().size(), objects);
    EXPECT_FALSE(component->IsDestroyed());
    EXPECT_FALSE(object->IsDestroyed());
    const char* refusals[] = {"SceneObject::Create of \"from-worker\" ", "Clone of \"held\" ",
                              "Destroy (component) of \"held\" ", "Destroy of \"held\" ",
                              "DestroyAtOnce of \"held\" "};
    for (const char* refusal : refusals)
        EXPECT_EQ(log.Count(LogKind::Error, refusal + worker), 1) << refusal;
    // One error for each of the five calls and no others, so no refusal is logged twice.
    EXPECT_EQ(log.Count(LogKind::Error), 5);

    engine.Destroy(object.get());  // the main thread may
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_TRUE(component->IsDestroyed());
}

}  // namespace

TEST_F(EngineTest, RendererVisibilityChangesReachTheLiveComponentsOfItsObject) {
    // The visibility hooks come from a separate interface, so a component hears them only if it
    // also derives from VisibilityListener.
    struct Watch : Component, VisibilityListener {
        std::vector<bool> seen;
        void OnBecameVisible() override { seen.push_back(true); }
        void OnBecameInvisible() override { seen.push_back(false); }
    };
    auto go = SceneObject::Create("a");
    auto renderer = go->Attach<Renderer>();
    auto first = go->Attach<Watch>();
    auto second = go->Attach<Watch>();
    EXPECT_FALSE(renderer->isVisible());
    renderer->SetVisible(false);  // no change, no hook
    renderer->SetVisible(true);
    renderer->SetVisible(true);
    // Destroys one component and leaves its object and the other listener in place. The shared
    // pointer keeps its list readable.
    engine.Destroy(second.get());
    renderer->SetVisible(false);
    // Four calls leave two real changes, to visible and back. The second listener was destroyed
    // between them and has only the first.
    EXPECT_EQ(first->seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(second->seen, (std::vector<bool>{true}));
}
