// The SDK through the lifecycle a game really goes through: the facade disposed while a
// sign-out is on its way, a start-up that fails because the service is unreachable, an init
// in the same frame as an uninit, an uninit while a sign-in waits. Every call hears one answer
// and what it hears is true afterwards.
#include <gtest/gtest.h>

#include <future>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/tests/LoopbackPeer.h"
#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/relationship/CsdkRelationshipDataService.h"
#include "chat/sdk/tests/SdkFixture.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

struct SdkLifecycleTest : SdkFixture {};

std::string Code(CsdkChatCode code) {
    return std::to_string(static_cast<int>(code));
}

}  // namespace

// What the sign-out releases is the process's, not the facade's: the realtime link, the data
// hub and the relationship and blocked-sender services go even when the facade went first.
TEST_F(SdkLifecycleTest, ASignOutAnsweredAfterTheFacadeIsDisposedStillReleasesTheSession) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(WaitOnline());
    auto connect = CsdkChatConnService::Instance()->ConnectMrg();
    ASSERT_NE(connect->SocketManager(), nullptr);
    ASSERT_TRUE(CsdkDataService::Instance()->IsStarted());
    ASSERT_TRUE(Pump([] { return CsdkRelationshipDataService::Instance()->IsStarted(); }));
    // Held, so that a new service after a disposal cannot take the old one's place.
    const auto blocked = CsdkAntispamDataService::Instance();

    Answers<CodeText> signedOut;
    Chat()->User()->SignOut([&](CsdkChatCode c, std::string t) { signedOut.Add({c, t}); });
    // The game drops the facade while the logout request is on its way.
    std::weak_ptr<CsdkChat> facade = Chat();
    Chat()->Dispose();
    ASSERT_TRUE(facade.expired());
    ASSERT_TRUE(Pump([&] { return signedOut.Count() > 0; }));
    engine.RunFrames(3);
    EXPECT_EQ(signedOut.Count(), 1u);
    EXPECT_EQ(signedOut.Last().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(signedOut.AllOn(mainThread));
    EXPECT_EQ(connect->SocketManager(), nullptr);
    EXPECT_FALSE(CsdkDataService::Instance()->IsStarted());
    EXPECT_FALSE(CsdkRelationshipDataService::Instance()->IsStarted());
    EXPECT_NE(CsdkAntispamDataService::Instance(), blocked);
}

TEST_F(SdkLifecycleTest,
       AfterAStartUpThatFoundNoServiceASignInAnswersItsFailureAndInitStartsAgain) {
    auto offline = Args();
    offline.HttpHost = "http://127.0.0.1:" + std::to_string(test::LoopbackPeer::FreePort());
    Answers<CodeText> init;
    Compat()->Init(offline, CsdkChat::OnInit([&](const CsdkChatCode& c, const std::string& t) {
                       init.Add({c, t});
                   }));
    ASSERT_TRUE(Pump([&] { return init.Count() > 0; }));
    ASSERT_EQ(init.Last().code, CsdkChatCode::CODE_HTTP_ERROR);
    // Each sign-in hears the start-up's failure; none is left waiting for a start-up that
    // will not come, so none holds the user operation.
    for (int i = 0; i < 2; ++i) {
        const auto answer = SignUp("r1");
        EXPECT_EQ(answer.code, CsdkChatCode::CODE_HTTP_ERROR) << i;
        EXPECT_EQ(answer.text, init.Last().text) << i;
    }
    EXPECT_FALSE(Chat()->UserHolder()->IsLogin());
    // With the service in reach, Init runs the start-up again and what it answers is true.
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(CsdkChatConnService::Instance()->IsInit());
    EXPECT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(WaitOnline());
}

TEST_F(SdkLifecycleTest, AnInitInTheSameFrameAsAnUninitWaitsForItAndThenInitialises) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    Answers<std::string> heard;
    Compat()->Uninit(CsdkChat::OnUninit(
        [&](const CsdkChatCode& c, const std::string&) { heard.Add("uninit " + Code(c)); }));
    Compat()->Init(Args(), CsdkChat::OnInit([&](const CsdkChatCode& c, const std::string&) {
                       heard.Add("init " + Code(c));
                   }));
    ASSERT_TRUE(Pump([&] { return heard.Count() >= 2; }));
    engine.RunFrames(3);
    EXPECT_EQ(heard.All(), (std::vector<std::string>{"uninit 2000", "init 2000"}));
    // What the init answered is true: the SDK is initialised, has its modules and signs in.
    EXPECT_TRUE(Compat()->IsInit());
    ASSERT_NE(Compat()->User(), nullptr);
    EXPECT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(WaitOnline());
}

// The second uninit finds the first one's sign-out still on its way (the worker is held until
// all three calls are made) and is refused; the init kept for after the uninit waits for both
// and is then answered by its own start-up.
TEST_F(SdkLifecycleTest, UninitInitUninitInOneFrameAnswerEachCallOnceAndTheInitLast) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    Answers<std::string> heard;
    auto uninit = [&heard](std::string name) {
        return CsdkChat::OnUninit([&heard, name](const CsdkChatCode& c, const std::string&) {
            heard.Add(name + " " + Code(c));
        });
    };
    std::promise<void> release;
    runtime::VSLoom::RunAsync([held = release.get_future().share()] { held.wait(); });
    Compat()->Uninit(uninit("uninit"));
    Compat()->Init(Args(), CsdkChat::OnInit([&](const CsdkChatCode& c, const std::string&) {
                       heard.Add("init " + Code(c));
                   }));
    Compat()->Uninit(uninit("again"));
    release.set_value();
    ASSERT_TRUE(Pump([&] { return heard.Count() >= 3; }, 10)) << heard.Count();
    engine.RunFrames(3);
    EXPECT_EQ(heard.All(), (std::vector<std::string>{"again -81", "uninit 2000", "init 2000"}));
    EXPECT_TRUE(Compat()->IsInit());
    ASSERT_NE(Compat()->User(), nullptr);
    EXPECT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(WaitOnline());
}

TEST_F(SdkLifecycleTest, ASignInStillAuthenticatingWhenTheSdkIsUninitialisedHearsOnce) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    chatd->http().SetFault("/spi/v2/auth/role/login",
                           {chatd::ChatdFault::Kind::Delay, 0, "", 1, 1});
    Answers<CodeText> signedUp, uninit;
    Chat()->User()->SignUp(
        CsdkUserLoginReq("s1", "r1"),
        CsdkUserDelegateProxy::OnCsdkSignUp([&](const CsdkChatCode& c, const std::string& t) {
            signedUp.Add({c, t});
        }));
    // The authentication request is out and held by the service.
    ASSERT_TRUE(Pump([&] { return client->PendingCount() > 0; }));
    Compat()->Uninit(CsdkChat::OnUninit([&](const CsdkChatCode& c, const std::string& t) {
        uninit.Add({c, t});
    }));
    ASSERT_TRUE(Pump([&] { return signedUp.Count() > 0 && uninit.Count() > 0; }));
    EXPECT_EQ(signedUp.Last().code, CsdkChatCode::CODE_FAIL);
    EXPECT_EQ(signedUp.Last().text, "Uninit before the sign-in was answered");
    EXPECT_TRUE(signedUp.AllOn(mainThread));
    // The late authentication answer reaches no one and starts nothing.
    ASSERT_TRUE(Pump([&] { return client->PendingCount() == 0; }));
    engine.RunFrames(3);
    EXPECT_EQ(signedUp.Count(), 1u);
    EXPECT_FALSE(Chat()->UserHolder()->IsLogin());
    EXPECT_FALSE(CsdkDataService::Instance()->IsStarted());
}
