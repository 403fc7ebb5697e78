/*
 * Drives the adapter's public calls against a simulated Java side and checks both directions: the
 * Java calls that go out with their arguments, and the callbacks, log lines and telemetry events
 * that come back. Java answers arrive on real threads and reach handlers through pumped frames, so
 * a test makes its call, pumps until a result shows, then asserts. Where nothing should happen
 * there is no result to wait for, so Settle() drains the queues first. The current role is shared
 * state: events carry its number as role_id, and "0" until a role is reported.
 */
#include "platform/adapter/Adapter.h"

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "platform/adapter/Log.h"
#include "platform/adapter/SDK.h"
#include "platform/adapter/SDKInit.h"
#include "platform/tests/PlatformFixture.h"
#include "runtime/encoding/Base64.h"

using namespace vorn::platform;
using namespace vorn::platform::testing;
using vorn::engine::LogKind;
using vorn::engine::java::JavaCall;
using vorn::engine::java::SimulatedPlatformSdk;

namespace {

// Flattens a call's arguments so that a whole list compares with one vector; strings are taken as
// they are, other types through ToString. The setChannelInfo call, for instance, becomes {"1",
// "sim-project", "7"}.
std::vector<std::string> Texts(const JavaCall& c) {
    std::vector<std::string> out;
    for (auto& a : c.args)
        out.push_back(a.type() == vorn::engine::java::JavaType::String ? a.AsString()
                                                                       : a.ToString());
    return out;
}

// Splits the recorded Java calls in two: qdz() is the telemetry side, activity() the platform
// side. Both read through the Java side that SetUp installs, so they can be used only after it has
// run.
struct AdapterTest : PlatformFixture {
    vorn::engine::java::CallLog& qdz() { return java.telemetry->calls(); }
    vorn::engine::java::CallLog& activity() { return java.platform->calls(); }

    // The uploaded events as "name properties".
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        // Only tracked events pass through this method; user properties are uploaded by
        // uploadUserLogValue and do not show up here.
        for (auto& c : qdz().Of("uploadTrackLogValue"))
            out.push_back(c.args[0].AsString() + " " + c.args[1].AsString());
        return out;
    }

    // Start-up up to the "open_game" event.
    void Start() {
        // Waiting for both identifiers is enough, because open_game has been uploaded by the time
        // they are set. A failed ASSERT returns from this helper alone, and the calling test's
        // body carries on.
        SDKInit::Init();
        ASSERT_TRUE(
            Pump([&] { return qdz().Count("setGaid") == 1 && qdz().Count("setOaid") == 1; }));
    }
};

}  // namespace

TEST_F(AdapterTest, StartUpRunsInitChannelInfoTelemetryIdentifiersAndOpenGame) {
    SDKInit::Init();
    // The second call must change nothing: the checks below still find one adapter object, one
    // "SDK Init" line and one Java Init call.
    SDKInit::Init();
    int adapters = 0;
    for (auto& o : engine->Objects())
        adapters += o->name() == "__SDK_ADAPTER__" && !o->IsDestroyed();
    EXPECT_EQ(adapters, 1);
    EXPECT_TRUE(engine->Find("__SDK_ADAPTER__")->IsPersistent());
    EXPECT_EQ(log->Count(LogKind::Log, "SDK Init"), 1);
    EXPECT_EQ(activity().Count("Init"), 1);
    ASSERT_TRUE(Pump([&] { return qdz().Count("setGaid") == 1 && qdz().Count("setOaid") == 1; }));

    EXPECT_TRUE(log->Contains("Adapter OnInitCallBack Success init success"));
    auto order = qdz().Methods();
    // Gives the position of the first call with this name. A name that was never called gives the
    // length of the list, which is greater than the position of each recorded call.
    auto at = [&](const std::string& m) {
        return std::find(order.begin(), order.end(), m) - order.begin();
    };
    // The channel details, the SDK type and the init values all have to reach the telemetry
    // library before its init call, in this order.
    EXPECT_LT(at("setChannelInfo"), at("setSdkType"));
    EXPECT_LT(at("setSdkType"), at("setInitValue"));
    EXPECT_LT(at("setInitValue"), at("init"));
    EXPECT_EQ(Texts(*qdz().Last("setChannelInfo")),
              (std::vector<std::string>{"1", "sim-project", "7"}));
    EXPECT_TRUE(log->Contains("onVornNewQDZSDKInitSuccess"));
    // The identifier requests went out from the main thread, not the library's.
    EXPECT_FALSE(activity().Last("GetOAID_Android")->onJavaThread);
    EXPECT_FALSE(activity().Last("GetGAID")->onJavaThread);
    EXPECT_EQ(Texts(*qdz().Last("setOaid")), (std::vector<std::string>{"sim-oaid-0001"}));
    EXPECT_EQ(Texts(*qdz().Last("setGaid")), (std::vector<std::string>{"sim-gaid-0001"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{R"(open_game {"role_id":"0"})"}));
    // The comparison is on exact text, so field order matters too. AdsJson holds JSON as a string
    // value, which is why its inner quotes come out escaped.
    EXPECT_EQ(Adapter::LogAdapter()->GetInfo(),
              R"({"ChannelId":"1","AppChannelId":"sim-project","ImgChannelId":"7",)"
              R"("DeviceId":"sim-qdz-device-01","Oaid":"sim-oaid-0001","Gaid":"sim-gaid-0001",)"
              R"("AdsJson":"{\"media_source\":\"sim\"}"})");
}

TEST_F(AdapterTest, LoginCodesBecomeLoginStatesAndTheCallbackHearsTheUser) {
    Start();
    struct Case {
        int code;
        const char* heard;
        std::vector<std::string> states;  // "sdk_login" login_state values after the start
    };
    // Each attempt first reports state 0, then its outcome: code 0 gives 1, -1 gives 2, -2 gives
    // 3, and -5 adds no state. A failure has an empty name, id and token, so only the four
    // separating spaces remain between the code and "false".
    Case cases[] = {
        {0, "0 SimPlayer 10001 sim-access-token-7f3a9c false", {"0", "1"}},
        {-1, "-1    false", {"0", "2"}},
        {-2, "-2    false", {"0", "3"}},
        {-5, "-5    false", {"0"}},
    };
    for (auto& c : cases) {
        // Drops the previous case's calls; otherwise its events would be counted again and the
        // onLogin check for failures would see the earlier success.
        qdz().Clear();
        // The successful case relies on the simulator's default answer, so it has to stay first in
        // the table, before a failing case replaces that answer.
        if (c.code != 0) java.platform->SetAnswers("Login", {{"Login", c.code, "m"}});
        std::string heard;
        Adapter::Login([&](int code, const std::string& name, const std::string& id,
                           const std::string& token, const std::string&, bool sw) {
            heard = std::to_string(code) + " " + name + " " + id + " " + token + " " +
                    (sw ? "true" : "false");
        });
        ASSERT_TRUE(Pump([&] { return !heard.empty(); })) << c.code;
        // The pump stops as soon as the callback is heard; settling lets results that are still
        // queued finish before the events are read.
        Settle();
        EXPECT_EQ(heard, c.heard);
        std::vector<std::string> states;
        // The searched key with its quotes and colon is 14 characters long, so the substring is
        // the single character after it: "login_state":2 yields "2". A state of two digits would
        // be cut short.
        for (auto& e : Events())
            if (e.rfind("sdk_login ", 0) == 0)
                states.push_back(e.substr(e.find("\"login_state\":") + 14, 1));
        EXPECT_EQ(states, c.states) << c.code;
        if (c.code == 0) {
            EXPECT_EQ(Texts(*qdz().Last("setAdsJson")),
                      (std::vector<std::string>{R"({"media_source":"sim"})"}));
            // The user id comes first and the role number second; it is 0 because no role has been
            // reported yet.
            EXPECT_EQ(Texts(*qdz().Last("onLogin")), (std::vector<std::string>{"10001", "0"}));
        } else {
            EXPECT_EQ(qdz().Count("onLogin"), 0);
        }
    }
    // A switch result reaches the same callback with the switch flag.
    java.platform->SetAnswers("Login", {});  // only the switch answers this time
    std::string sw;
    Adapter::Login([&](int, const std::string&, const std::string& id, const std::string&,
                       const std::string&, bool s) { sw = id + (s ? "/switch" : "/login"); });

    // The Login above got no answer, so its callback is still registered and hears this result
    // instead. The id and the flag together make "10001/switch"; a plain login would have ended in
    // "/login".
    VornUSDK::getInstance().switchAccount();
    ASSERT_TRUE(Pump([&] { return sw == "10001/switch"; }));
}

TEST_F(AdapterTest, RolesAreReportedByTheirNumericId) {
    Start();
    qdz().Clear();
    // The number takes the place of the text id given before it: roleId is "12345", and "ignored"
    // appears nowhere in the JSON. The level, which has no parameter here, is sent as an empty
    // string.
    Adapter::CreateRole("s7", "Seven", "ignored", 12345, "Hero");
    auto call = activity().Last("CreateRole");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(
        call->args[0].AsString(),
        R"({"serverId":"s7","serverName":"Seven","roleId":"12345","roleName":"Hero","roleLevel":""})");
    // The user part is empty because nobody has logged in during this test.
    EXPECT_EQ(Texts(*qdz().Last("onLogin")), (std::vector<std::string>{"", "12345"}));
    EXPECT_TRUE(log->Contains("SDK CreateRole s7 12345"));
    // Entering the game replaces the role just created, so the events logged below carry role_id 7
    // rather than 12345.
    Adapter::EnterGame("s8", "Eight", "x", 7, "Hero");
    EXPECT_EQ(SDK::roleInfo()->serverId, "s8");
    EXPECT_TRUE(log->Contains("SDK EnterGame s8 7"));
    Adapter::SetServerId("s9");
    EXPECT_TRUE(log->Contains("SDK Launcher SetServerId s9"));
    Log::UserGuide("g1", "3");
    Log::HeartBeat();
    auto events = Events();
    // Guards the index below, since size() - 2 is unsigned and would wrap round for a shorter
    // list. Looking only at the last two events keeps the test independent of uploads made by the
    // role calls.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              R"(guide {"guide_id":"g1","guide_num":"3","role_id":"7"})");
    EXPECT_EQ(events.back(), R"(heartbeat {"role_id":"7"})");
}

TEST_F(AdapterTest, PayNeedsARoleAndACallbackAndCarriesTheServerIdInBase64) {
    Start();
    std::vector<std::string> heard;
    auto cb = [&](int code, const std::string& orderId, const std::string&) {
        heard.push_back(std::to_string(code) + ":" + orderId);
    };
    // Without a role the payment is refused on the spot: the callback runs inside the call with an
    // empty order id, so no pumping is needed before looking at heard.
    EXPECT_EQ(Adapter::Pay("g1", "cp-1", cb), -1);
    EXPECT_EQ(heard, (std::vector<std::string>{"-1:"}));
    Adapter::EnterGame(R"(S"1\)", "Srv", "r", 5, "Hero");
    // A role is now set, so the missing callback is the reason for this refusal. Neither refusal
    // reaches Java, and each logs one error.
    EXPECT_EQ(Adapter::Pay("g1", "cp-1", nullptr), -1);
    EXPECT_EQ(activity().Count("pay"), 0);
    EXPECT_EQ(log->Count(LogKind::Error, "refused"), 2);

    heard.clear();
    EXPECT_EQ(Adapter::Pay("g1", "cp-2", cb), 0);
    auto pay = activity().Last("pay");
    ASSERT_TRUE(pay.has_value());
    auto order = nlohmann::json::parse(pay->args[0].AsString());
    EXPECT_EQ(order["goodsId"], "g1");
    EXPECT_EQ(order["cpOrder"], "cp-2");
    EXPECT_EQ(order["callbackUrl"], "");
    // The decoded text is compared exactly, inner spaces included; the quote and the backslash of
    // the server id each gain a backslash.
    EXPECT_EQ(vorn::runtime::Base64::Decode(order["extraParams"].get<std::string>()),
              R"({ "server_id": "S\"1\\" })");
    // The role travels as JSON in the second argument, with the number 5 written as text.
    EXPECT_EQ(nlohmann::json::parse(pay->args[1].AsString())["roleId"], "5");
    ASSERT_TRUE(Pump([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], "0:SIM-ORDER-1");
    EXPECT_TRUE(log->Contains("Adapter Pay 1 Success cp-2 SIM-ORDER-1"));

    java.platform->SetAnswers("pay", {{"Pay", -2, "user cancelled"}});
    Adapter::Pay("g2", "cp-3", cb);
    ASSERT_TRUE(Pump([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1], "-2:");
    // The log numbers outcomes differently from the callback: code 0 is logged as 1 Success and
    // code -2 as 2 Cancel. The log line names the caller's order cp-3, while the callback gets an
    // empty order id.
    EXPECT_TRUE(log->Contains("Adapter Pay 2 Cancel cp-3 user cancelled"));
}

namespace {
// Records the SystemLogout message in the test's own vector. The pointer is borrowed, so no
// message may arrive after that vector is gone.
struct WaitSwitch : vorn::engine::Component {
    std::vector<std::string>* got;
    explicit WaitSwitch(std::vector<std::string>* g) : got(g) {}
    void Awake() override {
        RegisterMessage("SystemLogout",
                        [this](const std::string&) { got->push_back("SystemLogout"); });
    }
};
}  // namespace

TEST_F(AdapterTest, LogoutCallsBackOnceAndTellsTheSwitchObject) {
    Start();
    std::vector<std::string> got;
    Adapter::Logout(
        [&](int code, const std::string& msg) { got.push_back(std::to_string(code) + ":" + msg); });
    // Checked before any frame is pumped: telemetry hears of the logout when it is requested, not
    // when the platform confirms it.
    EXPECT_EQ(qdz().Count("onLogout"), 1);
    ASSERT_TRUE(Pump([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], "0:logout success");

    // The first logout ran without this object and added one entry. With it in the scene a logout
    // adds two, the callback's "0" and then the message.
    auto w = vorn::engine::SceneObject::Create("WaitSwitchAccount");
    w->Attach<WaitSwitch>(&got);
    Adapter::Logout([&](int code, const std::string&) { got.push_back(std::to_string(code)); });
    ASSERT_TRUE(Pump([&] { return got.size() == 3; }));
    EXPECT_EQ(got[1], "0");
    EXPECT_EQ(got[2], "SystemLogout");

    java.platform->SetAnswers("logout", {{"Logout", -1, "no"}});
    Adapter::Logout([&](int code, const std::string&) { got.push_back(std::to_string(code)); });
    Settle();
    EXPECT_EQ(got.size(), 3u);  // a failed logout calls nothing
}

TEST_F(AdapterTest, ExitLeavesTheDecisionToTheCallerAndToleratesNone) {
    // No ExitGame is called in this test, so the handler installed during start-up is the one that
    // hears the result.
    Start();
    // The wake-up handler quits on a successful exit result.
    java.platform->Send({"Exit", 0, R"({"msg":"bye"})"});
    ASSERT_TRUE(Pump([&] { return engine->quitRequested(); }));
    EXPECT_TRUE(log->Contains("Adapter OnExitCallBack Success bye"));
}

TEST_F(AdapterTest, ExitWithACallbackDoesNotQuitByItself) {
    Start();
    std::string heard;
    Adapter::ExitGame(
        [&](int code, const std::string& msg) { heard = std::to_string(code) + ":" + msg; });
    ASSERT_TRUE(Pump([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, "0:exit confirmed");
    // The caller's callback has taken the place of the start-up handler, so a confirmed exit no
    // longer requests a quit.
    EXPECT_FALSE(engine->quitRequested());
    EXPECT_TRUE(log->Contains("SDK Launcher ExitGame"));

    Adapter::ExitGame(nullptr);  // tolerated: the earlier handler stays
    // Clearing after the call loses nothing, because the answer is delivered by the frames pumped
    // below.
    heard.clear();
    ASSERT_TRUE(Pump([&] { return !heard.empty(); }));
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(AdapterTest, TheOtherOperationsAndEventsWithoutAnAdapter) {
    // Start() has not run yet, so no adapter exists; each call up to it must end in an error line
    // or a harmless default.
    Adapter::Log("open_game");
    EXPECT_EQ(log->Count(LogKind::Error, "LogAdapter is null open_game"), 1);
    Adapter::Log(3, "x", std::nullopt);
    EXPECT_EQ(log->Count(LogKind::Error, "Adapter Log eventId is deprecated"), 1);
    EXPECT_FALSE(Adapter::IsChannelHasExitDialog());
    Adapter::Login(nullptr);  // nothing to forward to
    EXPECT_EQ(activity().Count("Login"), 0);
    std::vector<std::string> paid;
    EXPECT_EQ(Adapter::Pay("g", "o-1",
                           [&](int code, const std::string& order, const std::string&) {
                               paid.push_back(std::to_string(code) + ":" + order);
                           }),
              -1);
    EXPECT_EQ(paid, (std::vector<std::string>{"-1:"}));  // answered Failed, once
    EXPECT_EQ(log->Count(LogKind::Error, "Adapter Pay o-1 refused"), 1);

    Start();
    EXPECT_FALSE(Adapter::IsChannelHasExitDialog());
    // The count covers the whole test, so the query made before start-up never went to Java.
    EXPECT_EQ(activity().Count("IsChannelHasExitDialog_Android"), 1);
    Adapter::ShowUserCenter();
    EXPECT_EQ(activity().Count("ShowUserCenter"), 1);
    Adapter::CloseAccount();
    EXPECT_EQ(activity().Count("CancelAccount_Mobile"), 1);
    EXPECT_TRUE(log->Contains("SDK Launcher CloseAccount"));
    Adapter::LogAdapter()->RecordUserByDict(1, {{"lv", 2}}, 2);
    // The current role is added to the caller's properties: lv 2 goes out together with role_id
    // "0".
    EXPECT_EQ(Texts(*qdz().Last("uploadUserLogValue")),
              (std::vector<std::string>{"user_setOnce", R"({"lv":2,"role_id":"0"})", "ROLE"}));
    // The quit handling runs inside this call, so the log line and the logout report can be
    // checked at once.
    engine->Quit();
    EXPECT_TRUE(log->Contains("SDK Launcher OnApplicationQuit"));
    EXPECT_EQ(qdz().Count("onLogout"), 1);
}

TEST_F(AdapterTest, AKickOffShowsThePromptAndAnswersThePlatform) {
    int shown = 0;
    // Counts how often it is shown and returns true each time, since the count is at least 1 after
    // the increment.
    SDK::SetReturnToLoginPrompt([&] { return ++shown > 0; });
    Start();
    java.platform->Send({"CpKickOffCallBackWith", 0, R"({"msg":"another device"})"});
    ASSERT_TRUE(Pump([&] { return activity().Count("CpKickOffCallBackWithResult") == 1; }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Texts(*activity().Last("CpKickOffCallBackWithResult")),
              (std::vector<std::string>{"another device"}));
    EXPECT_TRUE(log->Contains("Adapter OnCpKickOffCallBack Success another device"));
    // A code other than 0 must not bring up the prompt, so the count stays at 1 after settling.
    java.platform->Send({"CpKickOffCallBackWith", 1, R"({"msg":"x"})"});
    Settle();
    EXPECT_EQ(shown, 1);
}

TEST_F(AdapterTest, ACallbackMayStartTheSameOperationAgainFromInsideItself) {
    // A failed login or payment is retried from its own callback; the new call replaces the
    // slot whose handler is still running.
    Start();
    java.platform->SetAnswers("Login", {{"Login", -1, "busy"}});
    std::vector<std::string> heard;
    std::string first = "first attempt";
    // The text is captured by value and so lives inside the stored handler. It is read again after
    // the retry has taken the slot, which works only if the running handler is kept alive until it
    // returns.
    Adapter::Login([&heard, first, this](int code, const std::string&, const std::string&,
                                         const std::string&, const std::string&, bool) {
        // Only the first run retries. The default answer is restored beforehand, or the retry
        // would fail with -1 as well.
        if (heard.empty()) {
            java.platform->ResetAnswers("Login");
            Adapter::Login([&heard](int c, const std::string&, const std::string& id,
                                    const std::string&, const std::string&, bool) {
                heard.push_back("retry " + std::to_string(c) + " " + id);
            });
        }
        heard.push_back(first + " " + std::to_string(code));
    });
    ASSERT_TRUE(Pump([&] { return heard.size() == 2; }));
    // The retry is requested before "first attempt" is pushed but is heard second, because its
    // answer comes through a later dispatch.
    EXPECT_EQ(heard, (std::vector<std::string>{"first attempt -1", "retry 0 10001"}));

    // Payments are refused without a role, so one has to be entered before the same pattern is
    // repeated for Pay.
    Adapter::EnterGame("s1", "S", "r", 3, "Hero");
    java.platform->SetAnswers("pay", {{"Pay", -2, "cancelled"}});
    std::vector<std::string> paid;
    std::string tag = "first payment";
    Adapter::Pay("g1", "cp-1",
                 [&paid, tag, this](int code, const std::string&, const std::string&) {
                     if (paid.empty()) {
                         java.platform->ResetAnswers("pay");
                         Adapter::Pay("g1", "cp-2",
                                      [&paid](int c, const std::string& id, const std::string&) {
                                          paid.push_back("again " + std::to_string(c) + " " + id);
                                      });
                     }
                     paid.push_back(tag + " " + std::to_string(code));
                 });
    ASSERT_TRUE(Pump([&] { return paid.size() == 2; }));
    EXPECT_EQ(paid, (std::vector<std::string>{"first payment -2", "again 0 SIM-ORDER-1"}));
}

TEST_F(AdapterTest, EventsMayBeLoggedFromAnotherThreadWhileARoleIsReported) {
    Start();
    std::thread logger([] {
        // The heartbeats read the current role while the main thread keeps replacing it. Which id
        // each one carries depends on timing, so only the number of events is checked.
        for (int i = 0; i < 200; ++i) Log::HeartBeat();
    });
    for (int nid = 1; nid <= 200; ++nid) Adapter::EnterGame("s", "S", "r", nid, "Hero");
    // Joining first means no upload is still under way when the events are read. The heartbeat
    // after it must carry 200, the last role entered.
    logger.join();
    auto events = Events();
    ASSERT_GE(events.size(), 200u);
    Log::HeartBeat();
    EXPECT_EQ(Events().back(), R"(heartbeat {"role_id":"200"})");
}
