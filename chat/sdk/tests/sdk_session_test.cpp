// The SDK as the game drives it through CsdkCompatV2, against the development chat service:
// init, sign-in by role and by authorisation code, sign-out, uninit and a second init, the
// gates of the modules, kick-off.
#include <gtest/gtest.h>

#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "chat/sdk/modules/CsdkSysSettings.h"
#include "chat/sdk/modules/CsdkUserProfile.h"
#include "chat/sdk/tests/SdkFixture.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

// Records callback answers in Answers lists and checks their count, content and thread. Where a
// refusal must come inside the call itself, the list is read straight afterwards with no frame
// run; other answers are awaited with Pump, which stops once its condition holds. The tests share
// the fixture's engine, chat service and SDK instance, so order matters: Init comes before SignUp,
// and WaitOnline before anything that needs the finished login. Several tests run a few extra
// frames at the end, so that a duplicate answer would still show up in the count.
struct SdkSessionTest : SdkFixture {};

}  // namespace

TEST_F(SdkSessionTest, InitArgumentErrorsAnswerAtOnceAndTouchNothing) {
    struct Case {
        std::string id, key, host, text;
    };
    // The first row leaves all three values empty and still expects the ProductId text, so
    // ProductId has to be checked before the other two. The later rows each leave a single value
    // empty.
    const std::vector<Case> cases = {
        {"", "", "", "ProductId is empty"},
        {"p", "", "h", "ProductKey is empty"},
        {"p", "k", "", "HttpHost is empty"},
    };
    for (const auto& c : cases) {
        CsdkChatInitArgs args;
        args.ProductId = c.id;
        args.ProductKey = c.key;
        args.HttpHost = c.host;
        Answers<CodeText> answers;
        Chat()->Init(args, CsdkChat::OnInit([&](const CsdkChatCode& code, const std::string& t) {
                         answers.Add({code, t});
                     }));
        // No Pump stands between the call and this check, so the callback must have run inside
        // Init. ASSERT ends the test here if there is no answer, before Last() is read.
        ASSERT_EQ(answers.Count(), 1u) << c.text;
        EXPECT_EQ(answers.Last().code, CsdkChatCode::CODE_PARAMS_INVALID);
        EXPECT_EQ(answers.Last().text, c.text);
        EXPECT_EQ(Chat()->CsdkInitStatus(), CsdkChatInitStatus::Default);
        EXPECT_FALSE(Chat()->IsInit());
    }
    EXPECT_EQ(Chat()->SysSettings()->ConnectInfo(), "");
}

TEST_F(SdkSessionTest, InitSignUpSignOutUninitAndInitAgain) {
    Answers<CsdkChatInitStatus> statuses;
    // Added before Init, because PreInit is the first status expected and a later watcher would
    // miss it.
    Chat()->ClientInitWatcherAdd(CsdkClientDelegateProxy::ClientInitStatus(
        [&](const CsdkChatInitStatus& s) { statuses.Add(s); }));

    // Before init the profile module refuses at its gate.
    Answers<CodeText> refused;
    CsdkChatUserProfileFetchArg fetch("r2", "s1");
    Chat()->UserProfile()->ProfileFetch(
        fetch, CsdkUserMrgDelegateProxy::UserProfileCall(
                   [&](const CsdkChatCode& c, const std::string& t, const auto&, const auto&) {
                       refused.Add({c, t});
                   }));
    // Counted without running a frame: the gate answers inside ProfileFetch.
    ASSERT_EQ(refused.Count(), 1u);
    EXPECT_EQ(refused.Last().code, CsdkChatCode::CODE_FAIL);

    const auto init = Init();
    EXPECT_EQ(init.code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(Compat()->IsInit());
    // Init's own answer does not prove that both statuses have been delivered, so they are awaited
    // separately. Only the first and the last are fixed; others may come between them.
    ASSERT_TRUE(Pump([&] { return statuses.Count() >= 2; }));
    EXPECT_EQ(statuses.All().front(), CsdkChatInitStatus::PreInit);
    EXPECT_EQ(statuses.Last(), CsdkChatInitStatus::InitSuccess);
    EXPECT_TRUE(statuses.AllOn(mainThread));
    // A repeated init after success is refused by the compatibility facade at once.
    Answers<CodeText> again;
    // Calls the facade directly instead of the fixture's Init(), so that the count right after the
    // call shows the refusal came without a frame.
    Compat()->Init(Args(), CsdkChat::OnInit([&](const CsdkChatCode& c, const std::string& t) {
                       again.Add({c, t});
                   }));
    ASSERT_EQ(again.Count(), 1u);
    EXPECT_EQ(again.Last().text, "Do not repeat initialization when SDK success!");
    EXPECT_NE(Chat()->SysSettings()->ConnectInfo().find(" ProductId: 10001"), std::string::npos);

    const auto signUp = SignUp("r1");
    EXPECT_EQ(signUp.code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(signUp.text, "connected login");
    // The login flag, the profile and the data service are read only once the link is up. Sign-out
    // below must turn the flag and the data service back off.
    ASSERT_TRUE(WaitOnline());
    EXPECT_TRUE(Chat()->UserHolder()->IsLogin());
    ASSERT_NE(Chat()->User()->UserProfile(), nullptr);
    EXPECT_EQ(Chat()->User()->UserProfile()->roleId, "r1");
    EXPECT_TRUE(CsdkDataService::Instance()->IsStarted());
    // Signed in twice: refused.
    EXPECT_EQ(SignUp("r1").code, CsdkChatCode::CODE_HAS_LOGIN);

    Answers<CodeText> signedOut;
    Chat()->User()->SignOut([&](CsdkChatCode c, std::string t) { signedOut.Add({c, t}); });
    ASSERT_TRUE(Pump([&] { return signedOut.Count() > 0; }));
    EXPECT_EQ(signedOut.Last().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(signedOut.AllOn(mainThread));
    EXPECT_FALSE(Chat()->UserHolder()->IsLogin());
    EXPECT_EQ(Chat()->UserHolder()->UserStatus(), CsdkChatUserStatus::Logout);
    EXPECT_FALSE(CsdkDataService::Instance()->IsStarted());

    Answers<CodeText> uninit;
    // Uninit is requested with the role already signed out, and its answer is awaited over frames,
    // unlike the immediate refusals above.
    Compat()->Uninit(CsdkChat::OnUninit([&](const CsdkChatCode& c, const std::string& t) {
        uninit.Add({c, t});
    }));
    ASSERT_TRUE(Pump([&] { return uninit.Count() > 0; }));
    EXPECT_TRUE(uninit.AllOn(mainThread));
    EXPECT_FALSE(Chat()->IsInit());
    // Default is also the status a refused init leaves behind. The facade's repeat check must no
    // longer apply from here, or the second Init below would be turned away.
    EXPECT_EQ(Chat()->CsdkInitStatus(), CsdkChatInitStatus::Default);

    // A second init after uninit starts again and a role signs in again.
    engine.RunFrames(2);
    EXPECT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // A different role from the first round, so success here does not depend on r1's earlier
    // login.
    EXPECT_EQ(SignUp("r2").code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(WaitOnline());
}

TEST_F(SdkSessionTest, SignUpByAuthorisationCodeAnswersUidAndToken) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    chatd::ChatdRoleLogin role;
    role.serverId = "s1";
    role.roleId = "r7";
    // The code is issued directly in the service's state, which also hands back the user. That
    // gives the test a uid to compare with the one the SDK reports.
    const auto [user, code] = chatd->state().IssueAuthCode(role);
    struct Answer {
        CsdkChatCode code;
        std::string text, uid, token;
    };
    Answers<Answer> answers;
    CsdkUserTokenLoginReq req("s1", code);
    Chat()->User()->SignUpByToken(req, CsdkUserDelegateProxy::OnCsdkSignUpByToken(
                                           [&](const CsdkChatCode& c, const std::string& t,
                                               const std::string& uid, const std::string& token) {
                                               answers.Add({c, t, uid, token});
                                           }));
    ASSERT_TRUE(Pump([&] { return answers.Count() > 0; }));
    EXPECT_EQ(answers.Last().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(answers.Last().uid, user.uid);
    // The test has no expected value for the token, so it only requires one to be present.
    EXPECT_FALSE(answers.Last().token.empty());
    ASSERT_TRUE(WaitOnline());
    // Tells this login apart from one made with a role id, which would also get online.
    EXPECT_TRUE(Chat()->UserHolder()->IsLoginByAuthCode());
}

TEST_F(SdkSessionTest, SignUpBeforeInitAndWhileBusyAnswerOnTheMainThread) {
    const auto early = SignUp("r1");
    EXPECT_EQ(early.code, CsdkChatCode::CODE_FAIL);
    EXPECT_EQ(early.text, "must init then use");

    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    // Separate lists show which call each answer belongs to; one shared list could not reveal a
    // swapped answer.
    Answers<CodeText> first, second;
    CsdkUserLoginReq req("s1", "r1");
    Chat()->User()->SignUp(
        req, CsdkUserDelegateProxy::OnCsdkSignUp([&](const CsdkChatCode& c, const std::string& t) {
            first.Add({c, t});
        }));
    // Issued with no frame run since the first call, so that one is still unanswered and this one
    // must be refused as too frequent.
    Chat()->User()->SignUp(
        req, CsdkUserDelegateProxy::OnCsdkSignUp([&](const CsdkChatCode& c, const std::string& t) {
            second.Add({c, t});
        }));
    ASSERT_TRUE(Pump([&] { return first.Count() > 0 && second.Count() > 0; }));
    // Both lists have an answer by now. Three more frames give a second, wrong answer time to
    // arrive before the counts are compared with 1.
    engine.RunFrames(3);
    // The refused call does not take the running one's answer.
    EXPECT_EQ(second.Count(), 1u);
    EXPECT_EQ(second.Last().code, CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY);
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(first.Last().code, CsdkChatCode::CODE_SUCCEED);

    // Role r1 is signed in at this point, yet the expected code is CODE_ERROR and not
    // CODE_HAS_LOGIN: the empty role id decides the answer before the existing login does.
    const auto empty = SignUp("");
    EXPECT_EQ(empty.code, CsdkChatCode::CODE_ERROR);
}

TEST_F(SdkSessionTest, KickOffByTheServiceReachesTheGameAndReleasesTheLogin) {
    Answers<CodeText> kicked;
    // Bound before Init and sign-in, so the binding has to survive both.
    Compat()->LifecycleKickOff(
        CsdkChat::CsdkChatSystemKickOff([&](const CsdkChatCode& c, const std::string& t) {
            kicked.Add({c, t});
        }));
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(WaitOnline());
    // Copied while the login still exists, because the service kicks by uid and not by role id.
    const auto uid = Chat()->User()->UserProfile()->uid;
    chatd->realtime()->KickOff(uid);
    ASSERT_TRUE(Pump([&] { return kicked.Count() > 0; }));
    EXPECT_EQ(kicked.Last().code, CsdkChatCode::CODE_KICKOFF_BY_REMOTE);
    EXPECT_TRUE(kicked.AllOn(mainThread));
    // The game's callback may run before the login is released, so the release gets its own wait.
    ASSERT_TRUE(Pump([] { return !Chat()->UserHolder()->IsLogin(); }));
    EXPECT_EQ(Chat()->UserHolder()->UserStatus(), CsdkChatUserStatus::Logout);
    // Five more frames, then the count must still be 1: one kick-off is reported to the game once,
    // even though the login is torn down as well.
    engine.RunFrames(5);
    EXPECT_EQ(kicked.Count(), 1u);
}
