/*
 * Drives the game-facing SDK through a simulated Java platform and checks both directions of the
 * bridge. Calls go from the SDK object to recorded Java methods. Results come back through the
 * registered listener on Java threads, wait in a queue, and are turned into callback slots on the
 * main thread. Some tests skip the queue and call the dispatch step directly, so their slots
 * answer at once; the others need Settle, Pump or engine frames first. Ordering, payments in
 * flight, refused calls and malformed results are covered along that path, and so is the masking
 * of the access token in the logs.
 */
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "engine/core/ThreadPool.h"
#include "engine/java/JavaBridge.h"
#include "platform/sdk/FunctionType.h"
#include "platform/sdk/PendingPayments.h"
#include "platform/sdk/PlatformCallbackDispatch.h"
#include "platform/sdk/SDKForAndroid.h"
#include "platform/sdk/UDebug.h"
#include "platform/tests/PlatformFixture.h"
#include "runtime/encoding/SecretMask.h"

using namespace vorn::platform;
using namespace vorn::platform::testing;
using vorn::engine::LogKind;
using vorn::engine::java::JavaArgs;
using vorn::engine::java::JavaValue;
using vorn::engine::java::SimulatedPlatformSdk;
using CB = VornUSDKCallback;

namespace {

std::string Str(EPcsdkErrorCode c) {
    return EPcsdkErrorCodeName(c);
}

// The level is left empty on purpose; kRoleJson is the exact text of this role, so the two have to
// change together.
GameRoleInfo Role() {
    return {"s1", "S One", "r1", "Hero", ""};
}
// Compared as text, so the order of the members matters and the empty level must still be written
// out.
const char* kRoleJson =
    "{\"serverId\":\"s1\",\"serverName\":\"S One\",\"roleId\":\"r1\",\"roleName\":\"Hero\","
    "\"roleLevel\":\"\"}";

// Texts are taken as they are, while other types go through ToString; that is why the price 6.5 is
// expected as "6.500000" in the purchase row.
std::vector<std::string> Texts(const JavaArgs& args) {
    std::vector<std::string> out;
    for (auto& a : args)
        out.push_back(a.type() == vorn::engine::java::JavaType::String ? a.AsString()
                                                                       : a.ToString());
    return out;
}

// Obtains the SDK object after the base fixture is ready, and that first getInstance is what
// creates the dispatcher object and registers the listener.
struct SdkBridgeTest : PlatformFixture {
    // Collects over a whole test, so a check on one step compares against the size noted before
    // it.
    Heard heard;
    // Refers to the object getInstance returned during SetUp. Tests that call ResetForTests do not
    // use it afterwards.
    VornUSDK* sdk = nullptr;
    void SetUp() override {
        PlatformFixture::SetUp();
        UDebug::m_Log = true;  // base texts reach the console
        sdk = &VornUSDK::getInstance();
    }
    // The callback holds a pointer to the fixture, so it must not run after the test has been torn
    // down.
    CB::SdkCallBack Rec(std::string tag) {
        return [this, tag](EPcsdkErrorCode c, const std::string& m) {
            heard.Add(tag + ":" + Str(c) + ":" + m);
        };
    }
};

}  // namespace

TEST_F(SdkBridgeTest, ConstructionMakesTheDispatcherObjectAndRegistersTheListener) {
    auto* go = engine->Find("VornSdk");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->IsPersistent());
    EXPECT_NE(MainThreadDispatcher::_instance(), nullptr);
    // One listener for the whole bridge: a second registration would make the count 2.
    auto calls = java.platform->calls().Of("setlistener");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].AsProxy()->interfaceName(), PlatformCallbackListener::kInterface);
    // The platform must hold the very same proxy object that was passed, not just one with the
    // same interface.
    EXPECT_EQ(java.platform->listener(), calls[0].args[0].AsProxy());
}

TEST_F(SdkBridgeTest, OperationsCallTheirJavaMethodsWithBaseTextsArgumentsAndSlots) {
    // One slot serves both login and account switch; the flag tells them apart and picks the
    // prefix that the table expects.
    CB::OnLoginStateCallBack = [this](EPcsdkErrorCode c, std::shared_ptr<UserInfo> u,
                                      const std::string&, bool sw) {
        heard.Add(std::string(sw ? "switch:" : "login:") + Str(c) + ":" + (u ? u->userId : "-"));
    };
    CB::OnLogoutCallBack = Rec("logout");
    CB::OnShowUserCenterCallBack = Rec("center");
    CB::OnExitCallBack = Rec("exit");
    CB::OnAccountCancelCallBack = Rec("cancel");

    OrderInfo order{"g1", "", "cp1", ""};
    ShareInfo share{
        SharePlatform::FaceBook, ShareType::VornUSDKShareTypeImage, "t", "", "", "/p.png"};
    // A row describes one operation from end to end: the call, the console text, the Java method
    // with its arguments, and what the game finally hears. The Java name is given separately
    // because it is not derived from the name of the C++ operation.
    struct Row {
        const char* what;
        std::function<void()> call;
        const char* baseText;  // "" for none
        const char* javaMethod;
        std::vector<std::string> args;
        const char* heard;  // what the result's slot hears, "" for nothing
    };
    std::vector<Row> rows = {
        {"Init",
         [&] { sdk->Init(Rec("init")); },
         "Init======Base",
         "Init",
         {},
         "init:Success:init success"},
        {"Login", [&] { sdk->Login(); }, "login======Base", "Login", {}, "login:Success:10001"},
        {"pay",
         [&] {
             // The payment's callback goes with the call instead of being set in a slot
             // beforehand. Java receives the order under the key extraParams, which the PC
             // library's order has renamed to customMsg.
             sdk->pay(order, Role(),
                      [this](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> o,
                             const std::string&) {
                          heard.Add("pay:" + Str(c) + ":" + (o ? o->orderId : "-"));
                      });
         },
         "pay======Base",
         "pay",
         {"{\"goodsId\":\"g1\",\"extraParams\":\"\",\"cpOrder\":\"cp1\",\"callbackUrl\":\"\"}",
          kRoleJson},
         "pay:Success:SIM-ORDER-1"},
        {"logout",
         [&] { sdk->logout(); },
         "logout======Base",
         "logout",
         {},
         "logout:Success:logout success"},
        {"switchAccount",
         [&] { sdk->switchAccount(); },
         "switchAccount======Base",
         "switchAccount",
         {},
         "switch:Success:10001"},
        {"ShowUserCenter",
         [&] { sdk->ShowUserCenter(); },
         "ShowUserCenter======Base",
         "ShowUserCenter",
         {},
         "center:Success:user centre closed"},
        {"Exit", [&] { sdk->Exit(); }, "Exit======Base", "Exit", {}, "exit:Success:exit confirmed"},
        {"EnterGame",
         [&] { sdk->EnterGame(Role()); },
         "EnterGame======Base",
         "EnterGame",
         {kRoleJson},
         ""},
        {"CreateRole",
         [&] { sdk->CreateRole(Role()); },
         "CreateRole======Base",
         "CreateRole",
         {kRoleJson},
         ""},
        {"RoleLevelUp",
         [&] { sdk->RoleLevelUp(Role()); },
         "RoleLevelUp======Base",
         "RoleLevelUp",
         {kRoleJson},
         ""},
        {"GetGAID",
         [&] { sdk->GetGAID_Android(Rec("gaid")); },
         "GetGAID_Android======Base",
         "GetGAID",
         {},
         "gaid:Success:sim-gaid-0001"},
        {"GetOAID",
         [&] { sdk->GetOAID_Android(Rec("oaid")); },
         "GetOAID_Android======Base",
         "GetOAID_Android",
         {},
         "oaid:Success:sim-oaid-0001"},
        {"Share",
         [&] { sdk->Share_Mobile(share, Rec("share")); },
         "Share_Mobile======Base",
         "Share_Mobile",
         {"{\"sharePlatform\":102,\"shareType\":2,\"title\":\"t\",\"text\":\"\",\"url\":\"\","
          "\"imagePath\":\"/p.png\"}"},
         "share:Success:2"},
        {"AddPicToAlbum",
         [&] { sdk->AddPicToAlbum_Mobile("/a.png", "Album"); },
         "AddPicToAlbum_Mobile======Base",
         "AddPicToAlbum_Mobile",
         {"/a.png", "Album"},
         ""},
        {"OpenInnerBrowser",
         [&] { sdk->OpenInnerBrowser_Mobile("id7", Rec("browser")); },
         "OpenInnerBrowser_Mobile======Base",
         "OpenInnerBrowser_Mobile",
         {"id7"},
         "browser:Success:browser closed"},
        {"OpenInnerBrowserNew",
         [&] { sdk->OpenInnerBrowserNew_Mobile("id8", Rec("browser2")); },
         "OnOpenInnerBrowserNewCallBack======Base",
         "OpenInnerBrowserNew_Mobile",
         {"id8"},
         "browser2:Success:browser closed"},
        {"ShowAdBanner",
         [&] { sdk->ShowAdBanner_Android("b1", Rec("banner")); },
         "ShowAdBanner_Android======Base",
         "ShowAdBanner",
         {"b1"},
         "banner:Success:banner shown"},
        {"ShowAdInterstialBanner",
         [&] { sdk->ShowAdInterstialBanner_Android("i1", Rec("inter")); },
         "ShowAdInterstialBanner_Android======Base",
         "ShowAdInterstialBanner",
         {"i1"},
         "inter:Success:interstitial shown"},
        {"ShowAdVideo",
         [&] { sdk->ShowAdVideo_Mobile("v1", Rec("video")); },
         "ShowAdVideo_Mobile=====Base",
         "ShowAdVideo_Mobile",
         {"v1"},
         "video:Success:video rewarded"},
        {"HideAdBanner",
         [&] { sdk->HideAdBanner_Android(); },
         "HideAdBanner_Android=====Base",
         "HideAdBanner_Android",
         {},
         ""},
        {"GetGoogleSkuDetails",
         [&] { sdk->GetGoogleSkuDetailsList_Android("sku1", Rec("sku")); },
         "GetGoogleSkuDetailsList_Android=====Base",
         "GetGoogleSkuDetailsList",
         {"sku1"},
         "sku:Success:[]"},
        {"ReportAccountInfo",
         [&] { sdk->ReportAccountInfo_Android("s", "sn", "r", "rn", "x"); },
         "ReportAccountInfo_Android======Base",
         "ReportAccountInfo",
         {"s", "sn", "r", "rn", "x"},
         ""},
        {"GetAppSetId",
         [&] { sdk->GetAppSetId_Android(Rec("appset")); },
         "GetAppSetId_Android======Base",
         "GetAppSetId",
         {},
         "appset:Success:sim-app-set-id"},
        {"CancelAccount",
         [&] { sdk->CancelAccount_Mobile(); },
         "",
         "CancelAccount_Mobile",
         {},
         "cancel:Success:account closing"},
        {"ShowScanView",
         [&] { sdk->ShowScanViewWithExt_Mobile("ext"); },
         "",
         "ShowScanViewWithExt_Mobile",
         {"ext"},
         ""},
        {"OneLinkUrl",
         [&] {
             // The keys are given out of alphabetical order and are expected in the order given,
             // so a container that sorts its keys would fail this row.
             sdk->GetAppsflyerOneLinkUrl_Android({{"b", "2"}, {"a", "1"}}, Rec("link"));
         },
         "GetAppsflyerOneLinkUrl_Android=====Base",
         "GetAppsflyerOneLinkUrl_Android",
         {"{\"b\":\"2\",\"a\":\"1\"}"},
         "link:Success:https://link.invalid/sim"},
        {"CpKickOff",
         [&] { sdk->CpKickOffCallBackWithResult("ok"); },
         "CpKickOffCallBackWithResult=====Base",
         "CpKickOffCallBackWithResult",
         {"ok"},
         ""},
        {"OpenServiceView",
         [&] { sdk->OpenServiceView_Mobile(); },
         "",
         "OpenServiceView_Mobile",
         {},
         ""},
        {"CustomService", [&] { sdk->CustomService(); }, "", "OpenServiceView_Mobile", {}, ""},
        {"Attribution listener",
         [&] { sdk->SetProxyAppsFlyerConversionListener_Android(); },
         "",
         "SetProxyAppsFlyerConversionListener_Android",
         {},
         ""},
        {"LogEvent",
         [&] {
             sdk->LogEvent_Mobile("lvl", {{"k", "v"}});
         },
         "LogEvent_Mobile",
         "LogEvent_Mobile",
         {"lvl", "{\"k\":\"v\"}"},
         ""},
        {"LogPurchase",
         [&] {
             // The amount is passed to Java as a number, not as a text; it becomes "6.500000" when
             // Texts prints it for the comparison.
             sdk->LogPurchaseWithOrderId_Mobile("o1", 6.5, "USD", {{"k", "v"}});
         },
         "LogPurchaseWithOrderId_Mobil",
         "LogPurchaseWithOrderId_Mobile",
         {"o1", "6.500000", "USD", "{\"k\":\"v\"}"},
         ""},
        {"SetDisableMarketEvent",
         [&] {
             // The keys become the events' names and the flags become the texts "true" and
             // "false", again in the order given.
             sdk->SetDisableMarketEvent_Android(
                 {{MARKET_EVENT::MARKET_PAY_SUCCESS, true}, {MARKET_EVENT::MARKET_ALL, false}});
         },
         "SetDisableMarketEvent_Android=====Base",
         "SetDisableMarketEvent",
         {"{\"MARKET_PAY_SUCCESS\":\"true\",\"MARKET_ALL\":\"false\"}"},
         ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        log->Clear();
        size_t before = heard.size();
        // Counted before the call because rows may share a method: OpenServiceView and
        // CustomService both end in OpenServiceView_Mobile, so an absolute count of 1 would fail
        // the second.
        int calls = java.platform->calls().Count(row.javaMethod);
        row.call();
        if (*row.baseText) {
            EXPECT_TRUE(log->Contains(row.baseText));
        }
        // An assertion rather than an expectation, since the next line dereferences the last
        // recorded call, which must exist.
        ASSERT_EQ(java.platform->calls().Count(row.javaMethod), calls + 1);
        EXPECT_EQ(Texts(java.platform->calls().Last(row.javaMethod)->args), row.args);
        // Results arrive on other threads; after this the row's answer has reached its slot, and
        // none is left to be mistaken for the next row's.
        Settle();
        auto all = heard.All();
        if (*row.heard) {
            // Exactly one more entry: a lost answer and a doubled answer both fail.
            ASSERT_EQ(all.size(), before + 1);
            EXPECT_EQ(all.back(), row.heard);
        } else {
            // Checked after settling, so an unexpected late answer would be noticed too.
            EXPECT_EQ(all.size(), before);
        }
    }
}

TEST_F(SdkBridgeTest, GettersReturnTheJavaValuesAndUserTextsNeedNoCall) {
    // Nobody has logged in yet, so both texts come from the empty user record on the C++ side.
    EXPECT_EQ(sdk->GetUserName(), "");
    EXPECT_EQ(sdk->GetUserId(), "");
    EXPECT_EQ(sdk->GetProtocolResult_Mobile(), "1");
    EXPECT_EQ(sdk->GetChannelName(), "sim-channel");
    EXPECT_EQ(sdk->GetChannelSdkVersionName_Mobile(), "1.0.0-sim");
    EXPECT_FALSE(sdk->IsChannelHasExitDialog_Android());
    EXPECT_TRUE(sdk->CallExtendApi_Android(4));
    // The argument has to arrive as a Java integer, not as its text.
    EXPECT_EQ(java.platform->calls().Last("CallExtendApi_Android")->args[0].AsInt(), 4);
    EXPECT_EQ(sdk->GetAppsflyerUID_Android(), "sim-appsflyer-uid");
    EXPECT_EQ(sdk->GetChannelId(), 1);
    EXPECT_EQ(sdk->GetProjectId(), "sim-project");
    EXPECT_EQ(sdk->GetAppsflyerOneLinkData_Android(), "{}");
    EXPECT_EQ(sdk->GetChannelMsg_Android(), "{\"media_source\":\"sim\"}");
    EXPECT_EQ(sdk->GetCii(), 7);
    // GetCii calls the Java method getCii, while GetCii_Android further down calls GetCii. The two
    // names differ in case alone and are counted separately.
    EXPECT_EQ(java.platform->calls().Count("getCii"), 1);
    EXPECT_EQ(sdk->GetDeviceNum(), "");
    EXPECT_EQ(sdk->GetSdkId_Ios(), "");
    // iOS-only operations set their slot and call nothing.
    bool idea = false;
    // The callback would set the flag, which is checked at the very end.
    sdk->GetIDEA_Ios([&](EPcsdkErrorCode, const std::string&, const std::string&,
                         const std::string&) { idea = true; });
    EXPECT_TRUE(static_cast<bool>(CB::OnGetIDEACallBack));
    EXPECT_TRUE(log->Contains("GetIDEA_Ios=====Base"));
    // The cast is unchecked and relies on the bridge having created the Android implementation in
    // this setup.
    auto* android = static_cast<SDKForAndroid*>(sdk->SDK.get());
    EXPECT_EQ(android->GetCii_Android(), 7);
    EXPECT_EQ(java.platform->calls().Count("GetCii"), 1);
    std::vector<std::string> names;
    for (auto& c : java.platform->calls().All()) names.push_back(c.method);
    // The user name was read above, yet no Java call of that name may appear: the text is served
    // from the kept record.
    EXPECT_EQ(std::count(names.begin(), names.end(), "GetUserName"), 0);
    // Gives a stray answer the time to arrive before the flag is checked.
    Settle();
    EXPECT_FALSE(idea);
}

TEST_F(SdkBridgeTest, ShareChecksRefuseWhatThePlatformCannotShare) {
    using P = SharePlatform;
    using S = ShareType;
    // Describes one platform and type pair; the error text matters only for pairs that are
    // refused.
    struct Case {
        P platform;
        S type;
        bool passes;
        const char* error;
    };
    // Facebook refuses text, Twitter accepts images alone, and TwitterFriends is let through for
    // both types tried, which shows that the Twitter rule does not extend to it.
    Case cases[] = {
        {P::FaceBook, S::VornUSDKShareTypeText, false,
         "========> Facebook 不支持文本分享 <========="},
        {P::FaceBook, S::VornUSDKShareTypeImage, true, ""},
        {P::FaceBook, S::VornUSDKShareTypeLink, true, ""},
        {P::Tweets, S::VornUSDKShareTypeLink, false,
         "===========> Twitter 仅支持图片分享 <==========="},
        {P::Tweets, S::VornUSDKShareTypeText, false,
         "===========> Twitter 仅支持图片分享 <==========="},
        {P::Tweets, S::VornUSDKShareTypeImage, true, ""},
        {P::TwitterFriends, S::VornUSDKShareTypeText, true, ""},
        {P::TwitterFriends, S::VornUSDKShareTypeLink, true, ""},
    };
    for (auto& c : cases) {
        log->Clear();
        // The difference in this count tells whether the request reached Java: 1 for a pair that
        // passes, 0 for one that is refused on the C++ side.
        int before = java.platform->calls().Count("Share_Mobile");
        sdk->Share_Mobile({c.platform, c.type, "t", "x", "u", "i"}, Rec("share"));
        EXPECT_EQ(java.platform->calls().Count("Share_Mobile") - before, c.passes ? 1 : 0)
            << static_cast<int>(c.platform) << "/" << static_cast<int>(c.type);
        if (!c.passes) {
            // The log was cleared for this case, so the one error belongs to this pair.
            EXPECT_EQ(log->Count(LogKind::Error, c.error), 1);
        }
        EXPECT_TRUE(static_cast<bool>(CB::OnShareCallBack));  // the slot is set either way
    }
}

TEST_F(SdkBridgeTest, DispatchTurnsEachKindIntoItsSlotPayload) {
    std::vector<std::string> got;
    auto rec = [&](std::string tag) {
        return [&got, tag](EPcsdkErrorCode c, const std::string& m) {
            got.push_back(tag + ":" + Str(c) + ":" + m);
        };
    };
    // Writes every field of the user into one text, so a value put in the wrong field shows up. A
    // login of u1 reads login:Success:u1/n1/t1/first:login.
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo> u,
                                   const std::string&, bool sw) {
        got.push_back(std::string("login:") + Str(c) + ":" +
                      (u ? u->userId + "/" + u->userName + "/" + u->accessToken + "/" +
                               (u->isFristLogin ? "first" : "again")
                         : "none") +
                      ":" + (sw ? "switch" : "login"));
    };
    CB::OnPayStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> o,
                                 const std::string&) {
        // The brackets make an order with an empty id, "[]", distinguishable from no order at all,
        // "none".
        got.push_back("pay:" + Str(c) + ":" + (o ? "[" + o->orderId + "]" : "none"));
    };
    CB::OnAppsFlyerConversionCallBack = [&](int c, const std::string& fn, const std::string&) {
        got.push_back("af:" + std::to_string(c) + ":" + fn);
    };
    CB::OnGetOAIDCallBack = rec("oaid");
    CB::OnShareCallBack = rec("share");
    CB::OpenInnerBrowserCallBack = rec("browser");
    CB::OnGetAppsflyerOneLinkUrlCallBack = rec("url");
    CB::OnCpKickOffCallBack = rec("kick");
    CB::OnExitCallBack = rec("exit");
    CB::OnProtocolAgreeCallBack = rec("agree");
    CB::OnAccountUnCanncelCallBack = rec("uncancel");
    // Set so that the table can prove the opposite: a GetIDEA result must leave this slot alone.
    CB::OnGetIDEACallBack = [&](EPcsdkErrorCode, const std::string&, const std::string&,
                                const std::string&) { got.push_back("idea"); };

    // The kind is given as the text Java would send, either a name or a number, so that parsing is
    // covered as well.
    struct Case {
        const char* funtype;
        int code;
        const char* msg;
        const char* expect;  // "" for no slot call
    };
    // The order of the rows matters. The row with kind "3" stores user u2, and the failed Switch
    // after it still hands over u2, whereas a failed Login hands over no user. The first-login
    // flag may be a text in any case or a boolean. A payment without an order id succeeds with an
    // empty one, and the number 42 becomes the text "42". For the conversion listener the codes -1
    // to -4 each name a function, and 0 calls nothing.
    Case cases[] = {
        {"Login", 0, R"({"token":"t1","uid":"u1","userName":"n1","isFristLogin":"TRUE"})",
         "login:Success:u1/n1/t1/first:login"},
        {"Login", -2, "cancelled", "login:Cancel:none:login"},
        {"3", 0, R"({"token":"t2","uid":"u2","userName":"n2","isFristLogin":false})",
         "login:Success:u2/n2/t2/again:switch"},
        {"Switch", -1, "no", "login:Failed:u2/n2/t2/again:switch"},
        {"Pay", 0, R"({"other":1})", "pay:Success:[]"},
        {"Pay", 0, R"({"orderId":42})", "pay:Success:[42]"},
        {"Pay", -2, "nope", "pay:Cancel:none"},
        {"GetOAID", 0, R"({"oaid":"o-1"})", "oaid:Success:o-1"},
        {"Share", 0, R"({"shareType":3})", "share:Success:3"},
        {"OpenInnerBrowser", 0, R"({"msg":"m"})", "browser:Success:m"},
        {"GetAppsflyerOneLinkUrl", 0, R"({"url":"https://x"})", "url:Success:https://x"},
        {"CpKickOffCallBackWith", 0, R"({"msg":"kicked"})", "kick:Success:kicked"},
        {"Exit", 0, R"({"msg":"bye"})", "exit:Success:bye"},
        {"AgreeProtocol", 0, "yes", "agree:Success:yes"},
        {"AccountUnCanncel", 6100000, "net", "uncancel:ConnectError:net"},
        {"setProxyAppsFlyerConversionListener", -4, "{}", "af:-4:onAttributionFailure"},
        {"setProxyAppsFlyerConversionListener", -3, "{}", "af:-3:onAppOpenAttribution"},
        {"setProxyAppsFlyerConversionListener", -2, "{}", "af:-2:onConversionDataFail"},
        {"setProxyAppsFlyerConversionListener", -1, "{}", "af:-1:onConversionDataSuccess"},
        {"setProxyAppsFlyerConversionListener", 0, "{}", ""},
        {"GetIDEA", 0, "x", ""},
        {"LoginInvalid", 0, "x", ""},
    };
    for (auto& c : cases) {
        got.clear();
        log->Clear();
        // The parse result is dereferenced unchecked, so each kind in the table must be a known
        // one. Dispatch calls the slot before it returns, so no frame is needed before looking at
        // the list.
        PlatformCallbackDispatch::Dispatch(*ParseFunctionType(c.funtype), c.code, c.msg);
        if (*c.expect) {
            ASSERT_EQ(got.size(), 1u) << c.funtype << " " << c.msg;
            EXPECT_EQ(got[0], c.expect);
        } else {
            EXPECT_TRUE(got.empty()) << c.funtype;
        }
        // The closing line is written once for each kind, including those that reach no slot.
        EXPECT_EQ(log->Count(LogKind::Log, "End:"), 1) << c.funtype;
    }
    // The kept user record is what the last success wrote.
    EXPECT_EQ(sdk->GetUserId(), "u2");
    EXPECT_EQ(sdk->GetUserName(), "n2");
    log->Clear();
    // A code that is none of the table's is still dispatched, and the log shows it as the plain
    // number.
    PlatformCallbackDispatch::Dispatch(FunctionType::AccountUnCanncel, 123, "m");
    EXPECT_TRUE(log->Contains("End:AccountUnCanncel=======code:123==============msg:m"));
}

TEST_F(SdkBridgeTest, ResultsTravelFromJavaThreadsToTheMainThread) {
    std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::string> got;
    bool onMain = true;
    CB::OnLogoutCallBack = [&](EPcsdkErrorCode c, const std::string& m) {
        // Once false it stays false, so both results have to arrive on the main thread.
        onMain = onMain && std::this_thread::get_id() == mainId;
        got.push_back(Str(c) + ":" + m);
    };
    // The first result gives its kind by name and the second as the number 5; both must end in the
    // logout slot, in the order sent.
    java.platform->Send(
        std::vector<SimulatedPlatformSdk::Answer>{{"Logout", 0, "a", 5}, {"5", -1, "b", 5}});
    // Runs the main thread until both results are in; if they do not come, the test ends here
    // instead of comparing a short list.
    ASSERT_TRUE(Pump([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<std::string>{"Success:a", "Failed:b"}));
    EXPECT_TRUE(onMain);
    // The receive line is written to the console whatever the logger's switch.
    EXPECT_TRUE(log->Contains("funtype:Logout=======code:0==============msg:a"));
}

TEST_F(SdkBridgeTest, ABurstFromSeveralJavaThreadsKeepsArrivalOrder) {
    // Each thread's results arrive in its own order; the hop must not reorder any of them,
    // and a logout never overtakes the login sent before it.
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::pair<int, int>> got;
    got.reserve(kThreads * kEach);
    // The message carries the thread's number and the code carries the position within that
    // thread, so codes 0 to 249 serve here as plain counters.
    CB::OnLogoutCallBack = [&](EPcsdkErrorCode c, const std::string& m) {
        got.emplace_back(std::stoi(m), static_cast<int>(c));
    };
    // Calling the listener directly from the test's own threads keeps the order in which each
    // thread sends under the test's control.
    auto listener = java.platform->listener();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([listener, t] {
            for (int i = 0; i < kEach; ++i)
                listener->Invoke("onCallBack", {JavaValue("Logout"), JavaValue(int32_t{i}),
                                                JavaValue(std::to_string(t))});
        });
    }
    // All results have been handed in before the main thread starts to take them out, so a large
    // backlog passes through the hop in one go.
    for (auto& th : threads) th.join();
    ASSERT_TRUE(Pump([&] { return got.size() == kThreads * kEach; }));
    // Holds the next position expected from each thread. The threads may interleave freely: (2,0),
    // (0,0), (2,1) passes, but (2,1) before (2,0) fails.
    std::vector<int> next(kThreads, 0);
    for (auto [thread, seq] : got) {
        ASSERT_EQ(seq, next[thread]) << "thread " << thread;
        ++next[thread];
    }

    std::vector<std::string> order;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode, std::shared_ptr<UserInfo>, const std::string&,
                                   bool) { order.push_back("login"); };
    CB::OnLogoutCallBack = [&](EPcsdkErrorCode, const std::string&) { order.push_back("logout"); };
    // The login is sent from this thread and the logout from a new thread that is joined at once,
    // so the arrival order is certain although the senders differ.
    for (int round = 0; round < 50; ++round) {
        // A failing code is used so that the message need not be a valid user record.
        listener->Invoke("onCallBack",
                         {JavaValue("Login"), JavaValue(int32_t{-1}), JavaValue("x")});
        std::thread([listener] {
            listener->Invoke("onCallBack",
                             {JavaValue("Logout"), JavaValue(int32_t{0}), JavaValue("y")});
        }).join();
    }
    // 50 rounds with two results each make 100, with the logins at the even positions.
    ASSERT_TRUE(Pump([&] { return order.size() == 100; }));
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], i % 2 == 0 ? "login" : "logout") << i;
}

TEST_F(SdkBridgeTest, MalformedResultsAreReportedAndTheSlotHearsAFailure) {
    std::vector<std::string> got;
    // Records whether a user was passed, not which one; the kept record is checked by itself after
    // the loop.
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo> u,
                                   const std::string&, bool sw) {
        got.push_back(std::string(sw ? "switch:" : "login:") + Str(c) + ":" +
                      (u ? "user" : "none"));
    };
    CB::OnPayStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> o,
                                 const std::string&) {
        got.push_back("pay:" + Str(c) + ":" + (o ? "order" : "none"));
    };
    // The message is recorded too, because this slot is expected to hear the original text when it
    // cannot be read.
    CB::OnGetOAIDCallBack = [&](EPcsdkErrorCode c, const std::string& m) {
        got.push_back("oaid:" + Str(c) + ":" + m);
    };
    *SDKBase::userInfo = {"keep-token", "keep", "k1", false};
    struct Case {
        FunctionType kind;
        int code;
        std::string msg;
        std::string expect;
    };
    // 3,000 levels would overflow the stack if the member were written out as text.
    const std::string deep = R"({"oaid":)" + std::string(3000, '[') + std::string(3000, ']') + "}";
    // Valid JSON whose member is an object where a text belongs, which must be refused like the
    // deeply nested one.
    const std::string object = R"({"oaid":{"a":1}})";
    // Each row claims success with code 0, yet its slot must hear Failed. The rows cover text that
    // is no JSON, JSON that is no object, members of a wrong type and a missing first-login flag.
    // The oaid slot gets the raw message back, the payment and login slots get no object, and the
    // switch slot still gets the kept user.
    Case cases[] = {
        {FunctionType::GetOAID, 0, deep, "oaid:Failed:" + deep},
        {FunctionType::GetOAID, 0, object, "oaid:Failed:" + object},
        {FunctionType::Pay, 0, R"({"orderId":[1]})", "pay:Failed:none"},
        {FunctionType::Login, 0, R"({"token":["t"],"uid":"u","userName":"n","isFristLogin":true})",
         "login:Failed:none"},
        {FunctionType::Login, 0, "not json", "login:Failed:none"},
        {FunctionType::Login, 0, "[1,2]", "login:Failed:none"},
        {FunctionType::Login, 0, R"({"token":"t","uid":"u","userName":"n","isFristLogin":"maybe"})",
         "login:Failed:none"},
        {FunctionType::Login, 0, R"({"token":"t","uid":"u","userName":"n"})", "login:Failed:none"},
        {FunctionType::Switch, 0, "{", "switch:Failed:user"},
        {FunctionType::Pay, 0, "oops", "pay:Failed:none"},
        {FunctionType::GetOAID, 0, "plain", "oaid:Failed:plain"},
    };
    for (auto& c : cases) {
        got.clear();
        log->Clear();
        PlatformCallbackDispatch::Dispatch(c.kind, c.code, c.msg);
        // Cut to 60 characters, as the nested message is more than 6,000 characters long and would
        // swamp a failure report.
        SCOPED_TRACE(c.msg.substr(0, 60));
        // Dispatch has already answered at this point; the assertion also protects the access to
        // the first entry.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.expect);
        // One error line that names the kind, so the log tells which result was malformed.
        EXPECT_EQ(log->Count(LogKind::Error, FunctionTypeName(c.kind)), 1);
    }
    // None of the refused successes touched the kept record: all fields or none.
    EXPECT_EQ(SDKBase::userInfo->userId, "k1");
    // The refused login with token "t" had readable members before the bad flag, so a record
    // filled member by member would have lost the old token here.
    EXPECT_EQ(SDKBase::userInfo->accessToken, "keep-token");

    // A kind that is no member is thrown back to the Java thread; nothing is queued.
    java.platform->Send({"NoSuchKind", 0, "x"});
    // A number is no way round the check: 99 is refused just like an unknown name.
    java.platform->Send({"99", 0, "x"});
    // The Java threads must be done before the queues and the uncaught exceptions are read,
    // otherwise both could still change.
    vorn::engine::java::JavaVM::Threads().WaitIdle();
    // A result may wait in either of two places, so both are counted.
    EXPECT_EQ(PlatformCallbackListener::pendingCount() + MainThreadDispatcher::pendingCount(), 0u);
    auto uncaught = vorn::engine::java::JavaVM::Threads().uncaught();
    ASSERT_EQ(uncaught.size(), 2u);
    EXPECT_NE(uncaught[0].find("java.lang.IllegalArgumentException"), std::string::npos);
}

TEST_F(SdkBridgeTest, RefusedJavaCallsAnswerTheirSlotOnceWithFailed) {
    // The exception's class and text are chosen here so that the expected login message can show
    // both of them, joined by a colon.
    java.platform->Refuse("Login", "java.lang.IllegalStateException", "activity gone");
    java.platform->Refuse("pay");
    java.platform->Refuse("GetChannelName");
    java.platform->Refuse("getCii", "java.lang.RuntimeException", "no cii");
    std::vector<std::string> got;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo> u,
                                   const std::string& m, bool) {
        got.push_back("login:" + Str(c) + ":" + (u ? "user" : "none") + ":" + m);
    };
    // The refusal happens inside this call, but the slot must not be entered from within it; the
    // empty list checked below depends on that.
    sdk->Login();
    sdk->pay({}, Role(),
             [&](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder>, const std::string&) {
                 got.push_back("pay:" + Str(c));
             });
    EXPECT_TRUE(got.empty());  // never inline
    Settle();
    EXPECT_EQ(got, (std::vector<std::string>{
                       "login:Failed:none:java.lang.IllegalStateException: activity gone",
                       "pay:Failed"}));
    // Counted before the getters are called, since they are refused as well and this total covers
    // just the login and the payment.
    EXPECT_EQ(log->Count(LogKind::Error, "refused"), 2);
    // A refused getter has no slot to answer, so it returns the empty value of its type, "" here
    // and 0 for the number below.
    EXPECT_EQ(sdk->GetChannelName(), "");
    EXPECT_EQ(sdk->GetCii(), 0);
    EXPECT_TRUE(
        log->Contains("========> getCii 获取Cii失败 <=========java.lang.RuntimeException: no cii"));
    // A second round would reveal an answer delivered twice.
    Settle();
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(SdkBridgeTest, ABridgeWithoutAnActivityAnswersFailuresInsteadOfCrashing) {
    // The old SDK object and its dispatcher go first and the Java side last, so that the
    // getInstance below builds a bridge with nothing behind it.
    VornUSDK::ResetForTests();
    engine->DestroyAtOnce(engine->Find("VornSdk"));
    vorn::engine::java::JavaVM::Reset();  // no simulated Java side at all
    std::string heardInit;
    // A new reference is needed because the fixture's pointer dates from before the reset.
    auto& bare = VornUSDK::getInstance();
    bare.Init([&](EPcsdkErrorCode c, const std::string& m) { heardInit = Str(c) + ":" + m; });
    // The failure comes through the queue like any other result, so the main thread has to run
    // before the text is filled.
    ASSERT_TRUE(Pump([&] { return !heardInit.empty(); }));
    // rfind with position 0 tests for a prefix: it returns 0 only if the text starts with the
    // given words, whatever follows them.
    EXPECT_EQ(heardInit.rfind("Failed:java.lang.NullPointerException", 0), 0u) << heardInit;
    EXPECT_EQ(bare.GetChannelId(), 0);
}

TEST_F(SdkBridgeTest, ResultsQueuedBeforeTheDispatcherExistsAreDeliveredWhenItRuns) {
    VornUSDK::ResetForTests();
    engine->DestroyAtOnce(engine->Find("VornSdk"));
    // Lets a frame pass after the removal, before the missing instance is checked.
    engine->RunFrame();
    EXPECT_EQ(MainThreadDispatcher::_instance(), nullptr);
    std::vector<int> ran;
    // The queue does not depend on the dispatcher object, so actions can be added while there is
    // none.
    MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(1); });
    // The exception must end this action alone: the next one still runs, and the text appears once
    // in the error log.
    MainThreadDispatcher::RunOnMainThread([&] { throw std::runtime_error("bad result"); });
    MainThreadDispatcher::RunOnMainThread([&] {
        ran.push_back(2);
        // Queued from inside the drain: runs in the same drain.
        MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(3); });
        // Another thread can queue while an action runs (the lock is not held), and what it
        // queues waits for the next frame: a busy producer cannot keep one drain going.
        auto f = std::async(std::launch::async, [&] {
            MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(4); });
        });
        // The wait takes place while the action is still running, so a ready result shows that the
        // other thread got into the queue during the drain.
        EXPECT_EQ(f.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    });
    engine->RunFrame();
    // A frame without a dispatcher takes nothing out of the queue, and nothing is lost.
    EXPECT_TRUE(ran.empty());
    // Called for its effect: it creates the dispatcher object again, and the next frame can drain
    // the queue.
    VornUSDK::getInstance();
    engine->RunFrame();
    // 3 was queued by the running action itself and joins this drain, while 4 came from another
    // thread and is the one action still pending.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainThreadDispatcher::pendingCount(), 1u);
    engine->RunFrame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(log->Count(LogKind::Error, "bad result"), 1);
}

TEST_F(SdkBridgeTest, TheAccessTokenIsMaskedInTheConsoleAndTheDebugLog) {
    // The real token is read from the simulator, so that every search below looks for the value
    // actually sent.
    const std::string token = java.platform->user().token;
    vorn::engine::Resources::SetText("Configs/VornUProject", R"({"isDebug":"true"})");
    auto path = vorn::engine::Application::persistentDataPath() + "/logText.txt";
    // Plants an old log containing the token, which InitLogTxt has to delete rather than append
    // to.
    std::ofstream(path) << "left from an earlier start " << token << "\n";
    UDebug::InitLogTxt();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log->Contains("LOG=======:" + path));
    // Becomes true only if the slot received the unmasked token: masking applies to the logs, not
    // to what the game hears.
    bool done = false;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode, std::shared_ptr<UserInfo> u, const std::string&,
                                   bool) { done = u && u->accessToken == token; };
    sdk->Login();
    ASSERT_TRUE(Pump([&] { return done; }));
    std::ifstream in(path);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    // Shows that the login was logged at all, so the missing token is due to masking and not to an
    // empty file.
    EXPECT_NE(file.find("funtype:Login"), std::string::npos);
    EXPECT_NE(file.find("\"token\":\"***\""), std::string::npos);
    EXPECT_EQ(file.find(token), std::string::npos);
    for (auto& line : log->Lines())
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;

    // Holds a log text and what must remain of it once the secrets are masked.
    struct Case {
        const char* in;
        const char* out;
    };
    // The rows cover an escaped quote that must not end the value early, keys in other spellings
    // and in capitals, and JSON escaped inside a JSON text. A key that merely starts with token is
    // kept, a number is masked without gaining quotes, and a value with no closing quote is masked
    // to the end of the text even when its bytes are not valid UTF-8.
    Case cases[] = {
        {R"({"token":"abc","uid":"1"})", R"({"token":"***","uid":"1"})"},
        {R"({"accessToken" : "a\"b","x":2})", R"({"accessToken" : "***","x":2})"},
        {R"(msg:{"ACCESS_TOKEN":"z"})", R"(msg:{"ACCESS_TOKEN":"***"})"},
        {R"({"m":"{\"token\":\"in\"}"})", R"({"m":"{\"token\":\"***\"}"})"},
        {R"({"tokens":"keep","token":5})", R"({"tokens":"keep","token":***})"},
        {"{\"token\":\"\xff\xfe", "{\"token\":\"***"},
        {"no json here", "no json here"},
    };
    for (auto& c : cases) EXPECT_EQ(vorn::runtime::SecretMask::Scrub(c.in), c.out) << c.in;
}

TEST_F(SdkBridgeTest, TheDebugLogStaysOffWithoutTheProjectSwitch) {
    // The fixture switched logging on in SetUp; without this reset the test would not show what
    // the project setting does.
    UDebug::Reset();
    // The switch is a real boolean here, while the masking test gives it as a text.
    vorn::engine::Resources::SetText("Configs/VornUProject", R"({"isDebug":false})");
    UDebug::InitLogTxt();
    EXPECT_FALSE(UDebug::m_Log);
    UDebug::Log("quiet");
    // With the switch off, neither the console nor a file receives the text.
    EXPECT_FALSE(log->Contains("quiet"));
    EXPECT_FALSE(
        std::filesystem::exists(vorn::engine::Application::persistentDataPath() + "/logText.txt"));
}

TEST_F(SdkBridgeTest, ARefusedCallsFailureDoesNotOvertakeAnEarlierResult) {
    // The pool is held busy so the login result waits in the hop while the game's next call
    // is refused on the main thread.
    auto& pool = vorn::engine::ThreadPool::Shared();
    std::promise<void> release;
    // A shared future lets every blocked worker wait for the same signal.
    std::shared_future<void> gate = release.get_future().share();
    // Counts the workers that have really started to wait. The loop that follows watches it until
    // no worker is free, because merely queuing the tasks would not guarantee that.
    std::atomic<size_t> blocked{0};
    for (size_t i = 0; i < pool.size(); ++i)
        pool.Enqueue([gate, &blocked] {
            // Counted before waiting, so the last access to this local is over by the time the
            // test moves on.
            ++blocked;
            gate.wait();
        });
    while (blocked < pool.size()) std::this_thread::yield();

    std::vector<std::string> order;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo>, const std::string&,
                                   bool) { order.push_back("login:" + Str(c)); };
    CB::OnLogoutCallBack = [&](EPcsdkErrorCode c, const std::string&) {
        order.push_back("logout:" + Str(c));
    };
    // Code -2 is a cancelled login. Its result enters the hop first and stays there as long as the
    // workers are held.
    java.platform->listener()->Invoke(
        "onCallBack", {JavaValue("Login"), JavaValue(int32_t{-2}), JavaValue("cancelled")});
    java.platform->Refuse("logout");
    // The refusal is found on the main thread, which is where a shortcut past the waiting login
    // would be possible.
    sdk->logout();
    // A frame with the workers still held: a failure queued straight for the main thread would be
    // heard now, ahead of the login.
    engine->RunFrame();
    // Frees the workers, so the login and the failure after it can travel on.
    release.set_value();
    ASSERT_TRUE(Pump([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"login:Cancel", "logout:Failed"}));
}

TEST_F(SdkBridgeTest, PaymentsInFlightEachHearTheirOwnResultOnce) {
    // Keyed by the game's own order number, so an answer given to the wrong payment lands under
    // the wrong key.
    std::map<std::string, std::vector<std::string>> heardBy;
    // The callback keeps its own copy of the order number, since it runs long after this helper
    // has returned.
    auto payFor = [&](const std::string& cpOrder) {
        sdk->pay({"g", "", cpOrder, ""}, Role(),
                 [&heardBy, cpOrder](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> o,
                                     const std::string&) {
                     heardBy[cpOrder].push_back(Str(c) + ":" + (o ? o->orderId : "-"));
                 });
    };
    // The platform answers the second payment first: each result names its order.
    java.platform->SetHold(true);
    payFor("cp-A");
    payFor("cp-B");
    // The indexes are positions among the held answers: 1 is the answer for cp-B, which is
    // released first, then 0 for cp-A. Matching by arrival would swap the two order ids.
    java.platform->ReleaseHeld({1, 0});
    Settle();
    // Comparing the whole list also proves that the payment was answered just once.
    EXPECT_EQ(heardBy["cp-A"], (std::vector<std::string>{"Success:SIM-ORDER-1"}));
    EXPECT_EQ(heardBy["cp-B"], (std::vector<std::string>{"Success:SIM-ORDER-2"}));
    // A result that names no order goes to the oldest payment still waiting.
    java.platform->SetHold(true);
    // The platform's own answers are held back again, so the results dispatched by hand below are
    // the first that these two payments can hear.
    payFor("cp-C");
    payFor("cp-D");
    // The message is no JSON and names no order, so the cancel goes to cp-C, the older of the two.
    PlatformCallbackDispatch::Dispatch(FunctionType::Pay, -2, "cancelled by the user");
    // With cp-C already answered, cp-D is the one payment left to take this result.
    PlatformCallbackDispatch::Dispatch(FunctionType::Pay, 0, R"({"orderId":"X"})");
    EXPECT_EQ(heardBy["cp-C"], (std::vector<std::string>{"Cancel:-"}));
    EXPECT_EQ(heardBy["cp-D"], (std::vector<std::string>{"Success:X"}));
    // An answered payment leaves the waiting list; the zero covers all four payments of this test.
    EXPECT_EQ(PendingPayments::Count(), 0u);
}
