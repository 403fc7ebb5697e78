/*
 * Checks which crash-report calls reach the Java class, in what order and with which arguments,
 * and which are held back. Each recorded call is turned into one line of text, so a whole sequence
 * compares with a list, and the calls are read straight after they are made, without pumping.
 * Reports go out only after BuglyInit::Init has run and its Java start has succeeded; before that,
 * or after a failed start, BuglyAdapter stays silent.
 */
#include <stdexcept>

#include "engine/core/DeviceInfo.h"
#include "platform/crash/AndroidBuglyImpl.h"
#include "platform/crash/BuglyAdapter.h"
#include "platform/crash/BuglyInit.h"
#include "platform/crash/CrashReportSettings.h"
#include "platform/tests/PlatformFixture.h"

using namespace vorn::platform;
using namespace vorn::platform::testing;
using vorn::engine::java::SimulatedCrashReport;

namespace {

struct CrashTest : PlatformFixture {
    vorn::engine::java::CallLog& calls() { return java.crash->calls(); }
    void SetUp() override {
        // Has to come first: the base resets the application, which would wipe a version or
        // identifier set before it.
        PlatformFixture::SetUp();
        vorn::engine::Application::SetVersion("1.2.3");
        vorn::engine::Application::SetIdentifier("com.vorn.game");
        vorn::engine::DeviceInfo::SetDeviceUniqueIdentifier("dev-1");
        vorn::engine::DeviceInfo::SetDeviceModel("Pixel Sim");
    }
    void TearDown() override {
        // The base fixture does not reset the device facts, so they are cleared here to keep them
        // out of later tests.
        vorn::engine::DeviceInfo::Reset();
        PlatformFixture::TearDown();
    }
    // Writes a call as its method name and arguments separated by spaces. The platform's activity
    // becomes "ctx"; any other object is shown as its class with its message field, so it must
    // have one, as in java.lang.Exception(std::runtime_error: boom).
    std::string Line(const vorn::engine::java::JavaCall& c) {
        std::string s = c.method;
        for (size_t i = 0; i < c.args.size(); ++i) {
            auto& a = c.args[i];
            if (a.type() == vorn::engine::java::JavaType::Object) {
                auto o = a.AsObject();
                s += o == java.platform->activity()
                         ? " ctx"
                         : " " + o->className() + "(" + o->GetField("message").AsString() + ")";
            } else {
                s += " " + (a.type() == vorn::engine::java::JavaType::String ? a.AsString()
                                                                             : a.ToString());
            }
        }
        return s;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (auto& c : calls().All()) out.push_back(Line(c));
        return out;
    }
};

}  // namespace

TEST_F(CrashTest, InitSendsTheDeviceFactsThenStartsWithTheBuildsAppId) {
    BuglyInit::Init();
    // The second Init logs nothing and sends nothing: the list below holds a single start, placed
    // after the four device and application facts.
    BuglyInit::Init();
    EXPECT_EQ(log->Count(vorn::engine::LogKind::Log, "Bugly Init"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "setDeviceId ctx dev-1", "setDeviceModel ctx Pixel Sim",
                           "setAppVersion ctx 1.2.3", "setAppPackage ctx com.vorn.game",
                           "initCrashReport ctx 7b31d94f02 false"}));
    BuglyAdapter::Create<AndroidBuglyImpl>();  // a second Create keeps the first
    EXPECT_EQ(calls().Count("initCrashReport"), 1);
}

TEST_F(CrashTest, GuardsSendNothingForEmptyArgumentsOrBadTags) {
    // Must precede Init, which passes the id on when it starts the Java side.
    CrashReportSettings::SetAppId("0123456789");
    BuglyInit::Init();
    EXPECT_EQ(calls().Last("initCrashReport")->args[1].AsString(), "0123456789");
    calls().Clear();
    // Tags 0 and -3 leave no line in the list below, while 12 does.
    BuglyAdapter::SetUserSceneTag(0);
    BuglyAdapter::SetUserSceneTag(-3);
    BuglyAdapter::SetUserSceneTag(12);
    // Both the key and the value must be non-empty, so of these three calls only the last is sent.
    BuglyAdapter::PutUserData("", "v");
    BuglyAdapter::PutUserData("k", "");
    BuglyAdapter::PutUserData("k", "v");
    BuglyAdapter::SetIsDevelopmentDevice(true);
    BuglyAdapter::SetUserId("");
    BuglyAdapter::SetUserId("u1");
    // A null exception pointer is dropped; a real one arrives as a Java exception whose message
    // joins the C++ type name and its text.
    BuglyAdapter::PostCatchedException(nullptr);
    BuglyAdapter::PostCatchedException(std::make_exception_ptr(std::runtime_error("boom")));
    BuglyAdapter::SetLogCache(4096);
    BuglyAdapter::LogVerbose("", "x");
    BuglyAdapter::LogVerbose("t", "");
    BuglyAdapter::LogVerbose("t", "1");
    BuglyAdapter::LogDebug("t", "2");
    BuglyAdapter::LogInfo("t", "3");
    BuglyAdapter::LogWarning("t", "4");
    BuglyAdapter::LogError("t", "5");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "setUserSceneTag ctx 12", "putUserData ctx k v",
                           "setIsDevelopmentDevice ctx true", "setUserId ctx u1",
                           "postCatchedException java.lang.Exception(std::runtime_error: boom)",
                           "setCache 4096", "v t 1", "d t 2", "i t 3", "w t 4", "e t 5"}));
    // A failing Java call is swallowed.
    java.crash->Refuse("setUserId");
    BuglyAdapter::SetUserId("u2");
    // One call for u1 and one for u2: the refused call is still recorded, though it fails.
    EXPECT_EQ(calls().Count("setUserId"), 2);
}

TEST_F(CrashTest, AFailedStartLeavesEveryLaterCallSilent) {
    // Set before Init so that the start itself fails. The device facts may already have been sent
    // by then, hence the Clear below.
    java.crash->Refuse("initCrashReport");
    BuglyInit::Init();
    calls().Clear();
    BuglyAdapter::SetUserId("u1");
    BuglyAdapter::LogInfo("t", "x");
    EXPECT_TRUE(calls().All().empty());
    // The adapter still exists after the failed start, so the silence comes from its initialized
    // flag and not from a missing adapter.
    auto impl = std::dynamic_pointer_cast<AndroidBuglyImpl>(BuglyAdapter::adapter());
    ASSERT_TRUE(impl);
    EXPECT_FALSE(impl->isInitialized());
}

TEST_F(CrashTest, NothingIsSentBeforeCreate) {
    // No adapter has been created yet, so both calls are dropped.
    BuglyAdapter::SetUserId("u1");
    BuglyAdapter::LogError("t", "x");
    EXPECT_TRUE(calls().All().empty());
    vorn::engine::java::JavaVM::UnregisterClass(SimulatedCrashReport::kCrashReport);
    BuglyInit::Init();  // the SDK missing altogether: still no failure reaches the caller
    BuglyAdapter::SetUserId("u1");
    EXPECT_TRUE(calls().All().empty());
}
