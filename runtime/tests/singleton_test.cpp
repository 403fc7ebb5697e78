/*
 * Puts the singleton base classes through racing first accesses, disposal and re-creation, failing
 * or self-reading init hooks, and engine quit. For the races, RaceFrom starts the threads together
 * and publishes how many there are; the creating thread then waits in its hook or constructor
 * until all have started, so a second creation would be counted. The component singletons live on
 * scene objects of an Engine, and frames run by the test carry out their pending destruction.
 * Static counters outlast a test, so tests that may create again compare differences.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/singleton/VComponentSingleton.h"
#include "runtime/singleton/VLockSingleton.h"
#include "runtime/singleton/VPersistentComponentSingleton.h"
#include "runtime/singleton/VSampleSingleton.h"
#include "runtime/singleton/VSdkSingleton.h"

using namespace vorn::runtime;
using vorn::engine::Engine;
using vorn::engine::ManualClock;

namespace {

// The racers of the current RaceFrom and how many of them have started their access. A
// creation waits for all of them, so every racer is under way while the first one creates:
// a creation that is not once would show.
std::atomic<int> g_racers{0};
std::atomic<int> g_racersStarted{0};
// Outside a race g_racers is 0, so the condition holds at once and an ordinary creation, such as
// the one after a Dispose, is not held up.
void WaitForEveryRacer() {
    vorn::testing::WaitUntil([] { return g_racersStarted >= g_racers; });
}

std::atomic<int> g_serviceInits{0};
std::atomic<int> g_serviceDestroys{0};

class LockedService : public VLockSingleton<LockedService> {
    // The base class constructs the object, so it needs access to the private constructor.
    friend class VLockSingleton<LockedService>;
    LockedService() = default;

public:
    void OnSingletonInit() override {
        VLockSingleton::OnSingletonInit();
        // The creator pauses here with its instance not yet handed out, which gives the other
        // racers time to ask for it.
        WaitForEveryRacer();
        ++g_serviceInits;
    }
    void OnSingletonDestroy() override { ++g_serviceDestroys; }
};

class OtherService : public VLockSingleton<OtherService> {
    friend class VLockSingleton<OtherService>;

protected:  // protected works as well as private
    OtherService() = default;
};

class SelfReader : public VLockSingleton<SelfReader> {
    friend class VLockSingleton<SelfReader>;
    SelfReader() = default;

public:
    // Runs while the creation of this very instance is still unfinished.
    void OnSingletonInit() override { (void)Instance(); }
};

std::atomic<int> g_failingInits{0};
std::atomic<bool> g_failNextInit{false};
class FailingInit : public VLockSingleton<FailingInit> {
    friend class VLockSingleton<FailingInit>;
    FailingInit() = default;

public:
    void OnSingletonInit() override {
        // Counted before the possible throw, so failed attempts are included.
        ++g_failingInits;
        // exchange reads and clears the flag in one step, so one init fails and the retry
        // succeeds.
        if (g_failNextInit.exchange(false)) throw std::runtime_error("first init fails");
    }
};

class SdkFacade : public VSdkSingleton<SdkFacade> {
    friend class VSdkSingleton<SdkFacade>;
    SdkFacade() = default;

public:
    // Belongs to the object, unlike the static counters, so a new instance starts at 0 again.
    int destroyed = 0;
    void OnGUI() override {}
    void OnDestroy() override { ++destroyed; }
    std::string SetVersion() override { return "2.18.0.1"; }
};

std::atomic<int> g_sampleConstructions{0};
struct Sample : VSampleSingleton<Sample> {
    Sample() {
        // This type is created through its constructor alone, so the wait sits here rather than in
        // an init hook.
        WaitForEveryRacer();
        ++g_sampleConstructions;
    }
};

template <class F>
void RaceFrom(int threads, F&& f) {
    // Both counters are set before any thread exists, so no racer sees values from an earlier
    // race.
    g_racersStarted = 0;
    g_racers = threads;
    std::barrier start(threads);
    std::vector<std::thread> all;
    for (int i = 0; i < threads; ++i)
        all.emplace_back([&, i] {
            start.arrive_and_wait();
            // Must come before the call to f: the creating racer waits inside f for the full
            // count, and a racer blocked there could no longer add itself.
            ++g_racersStarted;
            f(i);
        });
    for (auto& t : all) t.join();
    g_racers = 0;
}

}  // namespace

TEST(VLockSingleton, RacingFirstAccessesCreateOnceAndDisposeGivesAFreshInstance) {
    // Counts are taken relative to the start, so the test also holds when run again.
    const int inits = g_serviceInits, destroys = g_serviceDestroys;
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<LockedService>> got(kThreads);
    // Each racer writes only its own element, so the vector needs no lock.
    RaceFrom(kThreads, [&](int i) { got[i] = LockedService::Instance(); });
    for (auto& p : got) EXPECT_EQ(p, got[0]);
    EXPECT_EQ(g_serviceInits - inits, 1);
    EXPECT_NE(static_cast<void*>(OtherService::Instance().get()), static_cast<void*>(got[0].get()));

    got[0]->Dispose();
    EXPECT_EQ(g_serviceDestroys - destroys, 1);
    auto fresh = LockedService::Instance();
    // got still owns the old object, so its address cannot be reused and a different pointer does
    // mean a new instance.
    EXPECT_NE(fresh, got[0]);
    EXPECT_EQ(g_serviceInits - inits, 2);

    // The old instance is still valid memory for its holders, and disposing it again does not
    // take the fresh one away.
    got[1]->Dispose();
    // Disposing an object that is no longer the current instance must leave the current one in
    // place.
    EXPECT_EQ(LockedService::Instance(), fresh);
    // Leaves no instance behind, so a repeated run starts with a creation again.
    fresh->Dispose();
}

TEST(VLockSingleton, DisposeRacingAccessesNeverHandsOutAFreedObject) {
    std::atomic<bool> stop{false};
    std::thread disposer([&] {
        // Each round creates the instance if needed and drops it again, so the readers keep
        // meeting the moment of replacement.
        for (int i = 0; i < 200; ++i) OtherService::Instance()->Dispose();
        stop = true;
    });
    RaceFrom(4, [&](int) {
        while (!stop) {
            // The local shared pointer keeps the object alive through OnStart even if the other
            // thread disposes it in between.
            auto p = OtherService::Instance();
            ASSERT_TRUE(p);
            p->OnStart();  // uses the object: ASan catches a freed one
        }
    });
    disposer.join();
}

// Access from inside the unfinished init is reported as a logic_error that names the type, rather
// than blocking or recursing.
TEST(VLockSingleton, InitHookReadingItsOwnInstanceFailsClearly) {
    try {
        SelfReader::Instance();
        FAIL() << "expected a failure";
    } catch (const std::logic_error& e) {
        EXPECT_NE(
            std::string(e.what()).find("SelfReader.Instance read inside its own OnSingletonInit"),
            std::string::npos)
            << e.what();
    }
}

TEST(VLockSingleton, FailingInitLeavesNoInstanceAndTheNextAccessRetries) {
    const int inits = g_failingInits;
    g_failNextInit = true;
    // The hook's own exception reaches the caller unchanged in type.
    EXPECT_THROW(FailingInit::Instance(), std::runtime_error);
    auto second = FailingInit::Instance();
    ASSERT_TRUE(second);
    // One failed and one successful attempt make 2.
    EXPECT_EQ(g_failingInits - inits, 2);
    EXPECT_EQ(FailingInit::Instance(), second);
    second->Dispose();
}

TEST(VLockSingleton, UnitTestModeFlagIsPerType) {
    LockedService::IsUnitTestMode(true);
    EXPECT_TRUE(LockedService::IsUnitTestMode());
    EXPECT_FALSE(OtherService::IsUnitTestMode());
    // The flag is static, so it is put back for later tests.
    LockedService::IsUnitTestMode(false);
}

TEST(VSdkSingleton, NamesVersionAndDispose) {
    auto sdk = SdkFacade::Instance();
    EXPECT_EQ(sdk->SelfName(), "SdkFacade");
    // SdkFacade is declared in an unnamed namespace, and this is the text reported for it.
    EXPECT_EQ(sdk->SelfNamespace(), "(anonymous namespace)");
    EXPECT_EQ(sdk->Version(), "2.18.0.1");
    sdk->Dispose();
    // sdk still owns the disposed object, so its counter can be read.
    EXPECT_EQ(sdk->destroyed, 1);
    EXPECT_NE(SdkFacade::Instance(), sdk);
    SdkFacade::Instance()->Dispose();
}

TEST(VSampleSingleton, RacingFirstUseCreatesOnce) {
    std::vector<Sample*> got(8);
    RaceFrom(8, [&](int i) { got[i] = &Sample::Instance(); });
    for (auto* p : got) EXPECT_EQ(p, got[0]);
    // An absolute count works here because this test never disposes the instance: one construction
    // serves the whole process.
    EXPECT_EQ(g_sampleConstructions, 1);
}

namespace {

struct UiBus : VComponentSingleton<UiBus> {
    int inits = 0;
    void OnSingletonInit() override { ++inits; }
};

struct QuitBus : VComponentSingleton<QuitBus> {};

struct Keeper : VPersistentComponentSingleton<Keeper> {};

// The clock is declared first because the engine is initialised from it. Each test gets its own
// engine.
struct ComponentSingletonTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
};

}  // namespace

TEST_F(ComponentSingletonTest, CreatesAPersistentObjectNamedAfterTheTypeAndRecreatesAfterDispose) {
    auto bus = UiBus::Instance();
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->inits, 1);
    ASSERT_TRUE(bus->sceneObject());
    EXPECT_EQ(bus->sceneObject()->name(), "UiBus");
    EXPECT_TRUE(bus->sceneObject()->IsPersistent());
    EXPECT_EQ(UiBus::Instance(), bus);

    bus->Dispose();
    engine.RunFrame();  // destruction takes effect at the end of the frame
    EXPECT_TRUE(bus->IsDestroyed());
    auto again = UiBus::Instance();
    EXPECT_NE(again, bus);
    // The counter is a member of the new component, so 1 means its hook ran once, not that the
    // earlier run was forgotten.
    EXPECT_EQ(again->inits, 1);
}

TEST_F(ComponentSingletonTest, AdoptsAnExistingComponent) {
    auto go = vorn::engine::SceneObject::Create("placed in the scene");
    auto placed = go->Attach<UiBus>();
    // A component already in the scene is taken as the instance, and its init hook has run once by
    // then.
    EXPECT_EQ(UiBus::Instance(), placed);
    EXPECT_EQ(placed->inits, 1);
}

TEST_F(ComponentSingletonTest, RefusesCreationAfterApplicationQuit) {
    auto bus = QuitBus::Instance();
    ASSERT_TRUE(bus);
    engine.Quit();
    EXPECT_TRUE(QuitBus::IsApplicationQuit());
    // Counting the objects shows that the refused access returns null without leaving a new object
    // behind.
    size_t before = engine.Objects().size();
    EXPECT_EQ(QuitBus::Instance(), nullptr);
    EXPECT_EQ(engine.Objects().size(), before);
}

// The quit refuses creation for the rest of its own run only; a later engine is a new run.
TEST(ComponentSingleton, QuitRefusesOnlyTheRunThatQuit) {
    {
        // The inner scope destroys the first engine before the second is constructed.
        Engine first{std::make_shared<ManualClock>()};
        ASSERT_TRUE(QuitBus::Instance());
        first.Quit();
        EXPECT_EQ(QuitBus::Instance(), nullptr);
    }
    Engine second{std::make_shared<ManualClock>()};
    // Read before the second run creates anything, so it is the new engine that lifts the refusal,
    // not a new instance.
    EXPECT_FALSE(QuitBus::IsApplicationQuit());
    auto bus = QuitBus::Instance();
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->sceneObject()->name(), "QuitBus");
}

// Scene objects belong to the main thread: off it nothing is made, and a Dispose has the
// main thread destroy the object at its next frame.
TEST_F(ComponentSingletonTest, OffTheMainThreadNothingIsMadeAndDisposeHopsToTheMainThread) {
    vorn::engine::LogCapture log;
    size_t before = engine.Objects().size();
    std::shared_ptr<UiBus> offMain;
    // Joining at once makes the thread's write to offMain visible before it is checked.
    std::thread([&] { offMain = UiBus::Instance(); }).join();
    EXPECT_EQ(offMain, nullptr);
    EXPECT_EQ(engine.Objects().size(), before);
    EXPECT_EQ(log.Count(vorn::engine::LogKind::Error, "UiBus.Instance called off the main thread"),
              1);

    auto bus = UiBus::Instance();
    ASSERT_TRUE(bus);
    std::thread([&] { bus->Dispose(); }).join();
    // The other thread has only requested the destruction; the component stays alive until the
    // main thread runs a frame.
    EXPECT_FALSE(bus->IsDestroyed());
    engine.RunFrame();
    EXPECT_TRUE(bus->IsDestroyed());
    EXPECT_NE(UiBus::Instance(), bus);
}

TEST_F(ComponentSingletonTest, SecondPersistentComponentDestroysItsOwnObject) {
    auto first = vorn::engine::SceneObject::Create("first")->Attach<Keeper>();
    auto secondObject = vorn::engine::SceneObject::Create("second");
    // Attaching a second component does not replace the first. The newcomer's whole scene object
    // goes, not just the component.
    auto second = secondObject->Attach<Keeper>();
    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_TRUE(first->sceneObject()->IsPersistent());
    EXPECT_TRUE(secondObject->IsDestroyed());  // outside a frame destruction is immediate
    EXPECT_EQ(Keeper::Instance(), first);
}
