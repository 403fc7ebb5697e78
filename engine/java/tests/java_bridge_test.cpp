/*
 * Exercises the Java bridge against the simulated Java side: lookup by signature, the exceptions
 * raised for misuse, Java threads, listener answers, telemetry and crash reporting. Most tests
 * install the simulators, call them through JavaClassRef or JavaObjectRef as the client would,
 * wait for the Java threads to go idle and then compare what arrived. Callbacks run on other
 * threads, so what they collect is atomic or behind a mutex. The last two tests cover resource
 * loading and the PC simulators, and clean up their global state themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "engine/core/Application.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "engine/pc/ReVaro.h"
#include "engine/pc/User32.h"
#include "engine/resources/Resources.h"

using namespace vorn::engine;
using namespace vorn::engine::java;

namespace {

// Classes and threads are reached through static JavaVM calls and are shared by the whole process,
// so they are reset on both sides of a test to keep one test's registrations out of the next.
struct JavaBridgeTest : ::testing::Test {
    void SetUp() override { JavaVM::Reset(); }
    void TearDown() override { JavaVM::Reset(); }
};

// A class whose methods echo each Java type back.
void RegisterEcho() {
    auto cls = JavaClass::Create("com.example.Echo");
    using T = JavaType;
    // Eight overloads share the name "echo" and differ only in parameter and return type, so a
    // call finds the right one only if the bridge builds the full signature.
    for (auto t : {T::String, T::Int, T::Long, T::Bool, T::Float, T::Double, T::Object, T::Proxy})
        cls->StaticMethod("echo", t, {t}, [](const JavaArgs& a) { return a[0]; });
    cls->StaticMethod("concat", T::String, {T::String, T::Int, T::Bool}, [](const JavaArgs& a) {
        return JavaValue(a[0].AsString() + std::to_string(a[1].AsInt()) +
                         (a[2].AsBool() ? "T" : "F"));
    });
    // The constructor argument is kept in a field that the instance method "name" reads back,
    // which lets a test recognise an object after it has passed through the bridge.
    cls->Constructor({T::String},
                     [](JavaObject& self, const JavaArgs& a) { self.SetField("name", a[0]); });
    cls->Method("name", T::String, {},
                [](JavaObject& self, const JavaArgs&) { return self.GetField("name"); });
    JavaVM::RegisterClass(cls);
}

// Returns a plain marker text when nothing was thrown, so a failed comparison shows that directly.
// Exceptions of other types pass through and fail the test.
std::string JavaClassOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const JavaException& e) {
        return e.javaClass();
    }
    return "no exception";
}

}  // namespace

TEST_F(JavaBridgeTest, TypedArgumentsSelectTheMethodBySignature) {
    RegisterEcho();
    JavaClassRef echo("com.example.Echo");
    EXPECT_EQ(echo.CallStatic<std::string>("echo", "text"), "text");
    EXPECT_EQ(echo.CallStatic<int>("echo", 42), 42);
    // 2 to the power 40 does not fit in 32 bits, so it would come back changed if the int overload
    // were chosen.
    EXPECT_EQ(echo.CallStatic<int64_t>("echo", int64_t{1} << 40), int64_t{1} << 40);
    EXPECT_EQ(echo.CallStatic<bool>("echo", true), true);
    // 1.5 and 2.25 are exact in binary, so no rounding is involved in these two comparisons.
    EXPECT_FLOAT_EQ(echo.CallStatic<float>("echo", 1.5f), 1.5f);
    EXPECT_DOUBLE_EQ(echo.CallStatic<double>("echo", 2.25), 2.25);
    auto obj = JavaObjectRef::New("com.example.Echo", "me");
    // Reading the name through the returned reference shows that the same Java object came back,
    // with its field intact.
    EXPECT_EQ(echo.CallStatic<JavaObjectRef>("echo", obj).Call<std::string>("name"), "me");
    auto proxy = std::make_shared<FunctionProxy>("com.example.Listener");
    // Compares pointers: the proxy must return as the same object, not as a wrapper around it.
    EXPECT_EQ(echo.CallStatic<JavaProxyPtr>("echo", JavaProxyPtr(proxy)), proxy);
    EXPECT_EQ(echo.CallStatic<std::string>("concat", std::string("a"), 7, false), "a7F");
    // Null fits a reference parameter.
    EXPECT_EQ(echo.CallStatic<std::string>("echo", nullptr), "");
}

TEST_F(JavaBridgeTest, MisusesAreJavaExceptionsNotCrashes) {
    RegisterEcho();
    JavaClassRef echo("com.example.Echo");
    // One misuse, the call that commits it and the Java exception class expected from it.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
    };
    // The return type is part of the signature: asking echo("text") for an int fails as a missing
    // method, because the String overload returns String. Unsigned and char arguments fail
    // earlier, as illegal arguments, since they have no Java type here.
    Case cases[] = {
        {"unknown class", [] { JavaClassRef("com.example.Missing"); },
         "java.lang.ClassNotFoundException"},
        {"unknown method", [&] { echo.CallStatic("nothing"); }, "java.lang.NoSuchMethodError"},
        {"wrong argument type", [&] { echo.CallStatic<std::string>("concat", "a", "b", true); },
         "java.lang.NoSuchMethodError"},
        {"wrong argument count", [&] { echo.CallStatic<std::string>("concat", "a"); },
         "java.lang.NoSuchMethodError"},
        {"wrong result type", [&] { echo.CallStatic<int>("echo", "text"); },
         "java.lang.NoSuchMethodError"},
        {"static called as instance",
         [&] { JavaObjectRef::New("com.example.Echo", "x").Call<std::string>("echo", "t"); },
         "java.lang.NoSuchMethodError"},
        {"unsigned argument", [&] { echo.CallStatic<int>("echo", 5u); },
         "java.lang.IllegalArgumentException"},
        {"char argument", [&] { echo.CallStatic<int>("echo", 'c'); },
         "java.lang.IllegalArgumentException"},
        {"call on null", [] { JavaObjectRef().Call("anything"); },
         "java.lang.NullPointerException"},
        {"no such constructor", [] { JavaObjectRef::New("com.example.Echo", 1); },
         "java.lang.NoSuchMethodError"},
        {"unknown field", [&] { echo.GetStatic<int>("NOPE"); }, "java.lang.NoSuchFieldError"},
    };
    // The label is printed on failure, as the loop would otherwise not tell which row went wrong.
    for (auto& c : cases) EXPECT_EQ(JavaClassOf(c.call), c.javaClass) << c.what;
}

TEST_F(JavaBridgeTest, StaticFieldsByTypeAndTheBuildVersion) {
    SimulatedJavaSide::Install(33);
    JavaClassRef version("android.os.Build$VERSION");
    EXPECT_EQ(version.GetStatic<int>("SDK_INT"), 33);
    // Fields are looked up by type as well as by name, so an int field requested as a string
    // counts as missing.
    EXPECT_EQ(JavaClassOf([&] { version.GetStatic<std::string>("SDK_INT"); }),
              "java.lang.NoSuchFieldError");
    // Changes the class already registered, so the reference taken before the change must see 30.
    SimulatedJavaSide::SetSdkInt(30);
    EXPECT_EQ(version.GetStatic<int>("SDK_INT"), 30);
    // The player class exposes the simulated activity.
    auto activity =
        JavaClassRef(JavaVM::kPlayerClass).GetStatic<JavaObjectRef>(JavaVM::kCurrentActivity);
    EXPECT_EQ(activity.className(), SimulatedPlatformSdk::kActivityClass);
}

TEST_F(JavaBridgeTest, JavaThreadsRunByDueTimeAndSurviveFailures) {
    // One thread: with several, tasks due 30 ms apart could still finish out of order on a
    // loaded machine.
    JavaThreads threads(1);
    std::mutex m;
    std::vector<int> order;
    std::atomic<bool> onJava{true};
    auto add = [&](int v) {
        return [&, v] {
            // Once false it stays false, so a single run on a wrong thread is enough to fail the
            // check at the end.
            onJava = onJava && JavaThreads::OnJavaThread();
            std::lock_guard lock(m);
            order.push_back(v);
        };
    };
    // Posted in the order 3, 2, failure, 1 but due at 60, 30, 0 and 0 ms, so the expected 1, 2, 3
    // can come only from sorting by due time.
    threads.Post(add(3), 60);
    threads.Post(add(2), 30);
    // Posted before task 1, which has to run on the same thread, so the thread must survive the
    // exception.
    threads.Post([] { throw JavaException("java.lang.IllegalStateException", "boom"); });
    threads.Post(add(1), 0);
    // The order is read without the lock further down, which relies on the tasks having finished
    // here.
    ASSERT_TRUE(threads.WaitIdle(5));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(onJava);
    // The test's own thread must not be taken for a Java thread.
    EXPECT_FALSE(JavaThreads::OnJavaThread());
    auto uncaught = threads.uncaught();
    // Exactly one entry: the failure is recorded once and the other three tasks add nothing.
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught[0].find("java.lang.IllegalStateException: boom"), std::string::npos);
    EXPECT_NE(uncaught[0].find("Exception in thread \"JavaThread-"), std::string::npos);
}

TEST_F(JavaBridgeTest, TasksDroppedAtShutdownAreReleasedOutsideTheThreadsLock) {
    // A dropped task's captures may reach the threads again as they go (here: a last Post).
    JavaThreads threads(1);
    // -1 means that the destructor has not run; it then becomes 1 for an accepted Post and 0 for a
    // refused one.
    std::atomic<int> posted{-1};
    struct Farewell {
        JavaThreads* threads = nullptr;
        std::atomic<int>* posted = nullptr;
        // Posting from the destructor needs the lock of the threads, so it would block if Shutdown
        // released dropped tasks while holding it.
        ~Farewell() {
            if (threads) *posted = threads->Post([] {}) ? 1 : 0;
        }
    };
    // Held through a shared_ptr so that copying the task does not run the destructor early; it
    // runs when the last owner goes.
    auto farewell = std::make_shared<Farewell>();
    farewell->threads = &threads;
    farewell->posted = &posted;
    // A minute's delay keeps the task waiting in the queue until Shutdown drops it.
    threads.Post([farewell] {}, 60000);
    // Gives up the test's own share, which leaves the queued task as the last owner.
    farewell.reset();
    // Run on another thread so that the wait for it can have a time limit.
    auto done = std::async(std::launch::async, [&] { threads.Shutdown(); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(posted, 0);  // refused: the threads were stopping
}

TEST_F(JavaBridgeTest, ProxyIsCalledOnJavaThreadsAndUnknownMethodsAreRejected) {
    auto java = SimulatedJavaSide::Install();
    std::mutex m;
    std::vector<std::string> got;
    std::atomic<bool> onJava{true};
    auto listener = std::make_shared<FunctionProxy>(SimulatedPlatformSdk::kListenerInterface);
    listener->On(SimulatedPlatformSdk::kListenerMethod, [&](const JavaArgs& a) {
        onJava = onJava && JavaThreads::OnJavaThread();
        std::lock_guard lock(m);
        got.push_back(a[0].AsString() + "/" + std::to_string(a[1].AsInt()) + "/" + a[2].AsString());
        return JavaValue{};
    });
    auto activity =
        JavaClassRef(JavaVM::kPlayerClass).GetStatic<JavaObjectRef>(JavaVM::kCurrentActivity);
    activity.Call("setlistener", JavaProxyPtr(listener));
    activity.Call("Init");
    // Lets the Init answer arrive before the Login script is set, so the expected list has a fixed
    // order.
    ASSERT_TRUE(JavaVM::Threads().WaitIdle(5));
    // Delays count from the previous answer of the batch: the first goes out after 20 ms and the
    // second right after it, although its own delay is 0.
    java.platform->SetAnswers("Login", {{"Login", -2, "cancelled", 20}, {"Login", 0, "late", 0}});
    activity.Call("Login");
    ASSERT_TRUE(JavaVM::Threads().WaitIdle(5));
    EXPECT_EQ(got, (std::vector<std::string>{"Init/0/init success", "Login/-2/cancelled",
                                             "Login/0/late"}));
    EXPECT_TRUE(onJava);
    // The log holds the calls made to the activity, so the two Login answers do not add entries.
    EXPECT_EQ(java.platform->calls().Methods(),
              (std::vector<std::string>{"setlistener", "Init", "Login"}));

    // A proxy without the method: the Java thread hears NoSuchMethodError, nothing crashes.
    auto wrong = std::make_shared<FunctionProxy>("com.example.Other");
    // Replaces the first listener, so the logout answer goes to a proxy that has no handler for
    // it.
    activity.Call("setlistener", JavaProxyPtr(wrong));
    activity.Call("logout");
    ASSERT_TRUE(JavaVM::Threads().WaitIdle(5));
    auto uncaught = JavaVM::Threads().uncaught();
    // A count of one also shows that the earlier deliveries to the proper listener raised nothing.
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught[0].find("java.lang.NoSuchMethodError"), std::string::npos);
}

TEST_F(JavaBridgeTest, HeldAnswersAreReleasedInTheChosenOrderAndRefusalsThrow) {
    auto java = SimulatedJavaSide::Install();
    std::mutex m;
    std::vector<std::string> kinds;
    auto listener = std::make_shared<FunctionProxy>(SimulatedPlatformSdk::kListenerInterface);
    listener->On(SimulatedPlatformSdk::kListenerMethod, [&](const JavaArgs& a) {
        std::lock_guard lock(m);
        kinds.push_back(a[0].AsString());
        return JavaValue{};
    });
    JavaObjectRef activity(java.platform->activity());
    activity.Call("setlistener", JavaProxyPtr(listener));
    // Set before the three calls so that their answers are stored on the calling thread; the count
    // below needs no wait.
    java.platform->SetHold(true);
    activity.Call("Login");
    activity.Call("logout");
    activity.Call("pay", "{}", "{}");
    EXPECT_EQ(java.platform->heldCount(), 3u);
    // The indices follow the order of arrival: Login is 0, Logout 1 and Pay 2, which gives Logout,
    // Pay, Login.
    java.platform->ReleaseHeld({1, 2, 0});
    ASSERT_TRUE(JavaVM::Threads().WaitIdle(5));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Logout", "Pay", "Login"}));

    java.platform->Refuse("Login", "java.lang.SecurityException", "not now");
    // A refusal is thrown straight at the caller, unlike results, which come through the listener.
    EXPECT_EQ(JavaClassOf([&] { activity.Call("Login"); }), "java.lang.SecurityException");
    java.platform->Accept("Login");
    // Replaces the built-in return value of 1.
    java.platform->SetReturn("GetChannelId", JavaValue(int32_t{99}));
    EXPECT_EQ(activity.Call<int>("GetChannelId"), 99);
}

TEST_F(JavaBridgeTest, TelemetryInitAnswersOnAJavaThreadAndKeepsAttributes) {
    auto java = SimulatedJavaSide::Install();
    std::atomic<int> success{0};
    std::string failure;
    std::mutex m;
    auto cb = std::make_shared<FunctionProxy>(SimulatedTelemetry::kInitCallBack);
    cb->On("qdzSuccess", [&](const JavaArgs&) {
        // Counts only calls made on a Java thread, so the check for 1 below covers both the answer
        // and where it ran.
        if (JavaThreads::OnJavaThread()) ++success;
        return JavaValue{};
    });
    cb->On("qdzFail", [&](const JavaArgs& a) {
        std::lock_guard lock(m);
        failure = a[0].AsString();
        return JavaValue{};
    });
    auto qdz = JavaClassRef(SimulatedTelemetry::kClass).CallStatic<JavaObjectRef>("getInstance");
    qdz.Call("init", JavaObjectRef(java.platform->activity()), JavaProxyPtr(cb));
    // The first init has already copied its outcome, so it still succeeds even if its callback has
    // not run yet; only the second one fails.
    java.telemetry->SetInitOutcome(SimulatedTelemetry::InitOutcome::Fail, "no network", 10);
    qdz.Call("init", JavaObjectRef(java.platform->activity()), JavaProxyPtr(cb));
    ASSERT_TRUE(JavaVM::Threads().WaitIdle(5));
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failure, "no network");

    qdz.Call("setPublicAttributeValue", "{\"a\":1,\"b\":\"x\",\"c\":true}");
    // Removes "a" and "c" from the three attributes, leaving "b". Each name, including the last,
    // is followed by the separator.
    qdz.Call("deletePublicAttributeValue", "{a,vornqdzsdk,c,vornqdzsdk}");
    EXPECT_EQ(qdz.Call<std::string>("getPublicAttributeValue"), "{\"b\":\"x\"}");
    EXPECT_EQ(JavaClassOf([&] { qdz.Call("setPublicAttributeValue", "not json"); }),
              "org.json.JSONException");

    // No dynamic callback is registered yet, so this returns at once without using up the timeout.
    EXPECT_FALSE(java.telemetry->RequestDynamicProperties().has_value());
    auto dyn = std::make_shared<FunctionProxy>(SimulatedTelemetry::kDynamicAttribute);
    dyn->On("getDynamicProperties", [](const JavaArgs&) { return JavaValue("{\"lv\":3}"); });
    qdz.Call("dynamicPublicAttributeValue", JavaProxyPtr(dyn));
    EXPECT_EQ(java.telemetry->RequestDynamicProperties(), "{\"lv\":3}");
}

TEST_F(JavaBridgeTest, CrashReporterRecordsStaticCalls) {
    auto java = SimulatedJavaSide::Install();
    JavaClassRef report(SimulatedCrashReport::kCrashReport);
    JavaObjectRef ctx(java.platform->activity());
    report.CallStatic("initCrashReport", ctx, "7b31d94f02", false);
    // A second Java class that writes to the same call log; className tells the two apart.
    JavaClassRef(SimulatedCrashReport::kBuglyLog).CallStatic("i", "tag", "line");
    auto calls = java.crash->calls().All();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].className, SimulatedCrashReport::kCrashReport);
    // Argument 0 is the context, so the identifier is at index 1.
    EXPECT_EQ(calls[0].args[1].AsString(), "7b31d94f02");
    EXPECT_EQ(calls[1].className, SimulatedCrashReport::kBuglyLog);
    // Without further arguments the refusal raises a RuntimeException.
    java.crash->Refuse("setUserId");
    EXPECT_EQ(JavaClassOf([&] { report.CallStatic("setUserId", ctx, "u"); }),
              "java.lang.RuntimeException");
}

TEST(ResourcesTest, SetTextsWinAndFilesAreReadUnderTheDataFolder) {
    // The process id keeps test runs on the same machine out of each other's folder.
    auto root = std::filesystem::temp_directory_path() / ("vorn-res-" + std::to_string(::getpid()));
    // Must come before dataPath() is used, as the files below are created under it.
    Application::SetDataRoot(root.string());
    std::filesystem::create_directories(std::filesystem::path(Application::dataPath()) /
                                        "Resources/Configs");
    std::ofstream(std::filesystem::path(Application::dataPath()) / "Resources/Configs/A.json")
        << "{\"f\":1}";
    // The name is given without the "Resources" folder and without the ".json" extension; the
    // loader supplies both.
    EXPECT_EQ(Resources::LoadText("Configs/A"), "{\"f\":1}");
    Resources::SetText("Configs/A", "{\"f\":2}");
    EXPECT_EQ(Resources::LoadText("Configs/A"), "{\"f\":2}");
    // Drops the text set above, so that the lookups below depend on files again.
    Resources::Clear();
    // A name that climbs out of the resource folder gives nothing, just like a name without a
    // file.
    EXPECT_FALSE(Resources::LoadText("../outside").has_value());
    EXPECT_FALSE(Resources::LoadText("Configs/Missing").has_value());
    std::filesystem::remove_all(root);
    // This test has no fixture, so it restores the global data root itself.
    Application::Reset();
}

namespace {
std::mutex g_pcMutex;
// PcResult is passed as a plain function pointer and cannot capture anything, so its results go
// into globals, guarded because one delivery mode calls it from another thread.
std::vector<std::pair<int, std::string>> g_pcResults;
std::thread::id g_pcThread;
void PcResult(int code, const char* text) {
    std::lock_guard lock(g_pcMutex);
    g_pcResults.emplace_back(code, text);
    // Remembers the thread of the latest delivery for the comparison in the test.
    g_pcThread = std::this_thread::get_id();
}
}  // namespace

TEST(ReVaroSimulatorTest, DeliversOnUpdateInlineOrFromItsOwnThread) {
    // The globals outlive a test run, so results left by an earlier repetition are removed first.
    g_pcResults.clear();
    pc::ReVaroSimulator sim;
    sim.SetAnswer("Login_PcSdk", {5, "five"});
    sim.Login_PcSdk(&PcResult);
    // In the initial delivery mode a result waits for the next update call, so nothing has arrived
    // yet.
    EXPECT_TRUE(g_pcResults.empty());
    sim.RegisterUpdate_PcSdk(0.1f);
    ASSERT_EQ(g_pcResults.size(), 1u);
    EXPECT_EQ(g_pcResults[0], (std::pair<int, std::string>{5, "five"}));
    sim.SetDelivery(pc::ReVaroSimulator::Delivery::NativeThread);
    sim.Logout_PcSdk(&PcResult);
    // The result now comes from the simulator's own thread, so reading it before this wait would
    // be a race.
    sim.WaitIdle();
    ASSERT_EQ(g_pcResults.size(), 2u);
    EXPECT_NE(g_pcThread, std::this_thread::get_id());
    EXPECT_EQ(sim.callsOf("Login_PcSdk").size(), 1u);
    EXPECT_STREQ(sim.GetUserId_PcSdk(), "20001");

    pc::User32::AddWindow(11, "EngineWindow", "Vorn", 77);
    // A null class name matches any window class, while a class name that differs gives 0 even
    // when the title fits.
    EXPECT_EQ(pc::User32::FindWindow(nullptr, "Vorn"), 11);
    EXPECT_EQ(pc::User32::FindWindow("Other", "Vorn"), 0);
    unsigned long pid = 0;
    pc::User32::GetWindowThreadProcessId(11, &pid);
    EXPECT_EQ(pid, 77u);
    // The window table is static, so the added window would otherwise remain visible to later
    // tests.
    pc::User32::Reset();
}
