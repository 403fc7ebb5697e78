/*
 * Drives the fixture's auth manager through role logins, auth code logins, re-logins, logout and
 * kick-off, and checks both ends: the requests that reached chatd and the state the client kept. A
 * call gets the callback of an answer recorder; the test waits with Await or Pump where the answer
 * comes later, then reads its count, thread and arguments. Sign-in state is spread over the auth
 * manager, the configuration, which also holds the token, and the api object, which holds the
 * current server id, so a change to one usually has to be matched in the others. Faults and
 * replacement routes must be set before the call they are meant to affect.
 */
#include <gtest/gtest.h>

#include "chat/connection/tests/ManagerFixture.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

using testing::Answers;
using testing::LogHelperScope;
using testing::LoginAnswers;
namespace auth = zezedu::client::v2::dto::auth;
using chatd::ChatdFault;
using chatd::ChatdReply;
using chatd::ChatdRoute;

using CodeAnswers = Answers<CsdkChatCode, std::string>;
using AuthCodeAnswers = Answers<CsdkChatCode, std::string, std::string, std::string>;

// Adds two shortcuts to the fixture: one fixes what the service says to a role login, the other
// obtains a real auth code, which the code logins need as their input.
struct AuthManagerTest : testing::ManagerFixture {
    // The role login path answers with this reply instead of a real login.
    void AnswerLoginWith(auth::AuthResponse reply) {
        // The reply is captured by value, so the route does not depend on the caller's message
        // staying alive. One test calls this repeatedly for the same path and relies on the latest
        // route answering.
        chatd->http().AddRoute(ChatdRoute::Of<auth::RoleLoginRequest, auth::AuthResponse>(
            V2("/auth/role/login"), ChatdRoute::Generation::V2, ChatdRoute::Access::Open,
            [reply](const auth::RoleLoginRequest&, const chatd::ChatdCall&) {
                return ChatdReply::Ok(reply);
            }));
    }
    // Runs a complete auth code request and returns the third callback argument, the code. The
    // checks are EXPECT ones because a gtest ASSERT returns without a value and cannot be used in
    // a function that returns a string. A refused request therefore still returns, with an empty
    // code.
    std::string IssueAuthCode(const std::string& serverId, const std::string& roleId) {
        CsdkUserReqAuthCodeArg arg;
        arg.serverId = serverId;
        arg.roleId = roleId;
        AuthCodeAnswers answers;
        Auth().ReqAuthCode(arg, answers.Callback());
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED);
        return answers.Get<2>();
    }
};

TEST_F(AuthManagerTest, RoleLoginSendsTheRoleAndKeepsTheSignIn) {
    // Name and gender are left unset on purpose: the request below must show the values filled in
    // for them, the name built from the role id and gender 1.
    CsdkChatConnAuthArgs args("s1", "r1");
    args.FriendshipVersion = 3;
    args.AvatarUrl = "https://a.invalid/1.png";
    args.Extra["level"] = "12";
    LoginAnswers answers;
    Auth().Login(&args, answers.Callback());
    ASSERT_TRUE(Await(answers));
    ASSERT_EQ(answers.Count(), 1u);
    // A role login answers on the thread that runs the test, unlike Logout further down, whose
    // callback comes from a worker.
    EXPECT_EQ(answers.Last().thread, std::this_thread::get_id());
    ASSERT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED);

    auto sent = Posted<auth::RoleLoginRequest>(V2("/auth/role/login"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].roleid(), "r1");
    EXPECT_EQ(sent[0].serverid(), "s1");
    EXPECT_EQ(sent[0].rolename(), "RoleID: r1");  // no name given
    EXPECT_EQ(sent[0].gender(), 1);
    EXPECT_EQ(sent[0].fsv(), 3);
    EXPECT_EQ(sent[0].avatarurl(), "https://a.invalid/1.png");
    EXPECT_EQ(sent[0].extra().at("level"), "12");
    EXPECT_FALSE(sent[0].has_auth());

    // The uid and creation time are made by the service, so its own user record supplies the
    // expected values. The time is a number there and a decimal string in the profile, hence the
    // conversion below.
    auto user = chatd->state().FindUserByRole("s1", "r1");
    ASSERT_TRUE(user);
    auto profile = answers.Get<2>();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid, user->uid);
    EXPECT_EQ(profile->roleId, "r1");
    EXPECT_EQ(profile->serverId, "s1");
    EXPECT_EQ(profile->productId, Product().id);
    EXPECT_EQ(profile->createTime, std::to_string(user->createTime));
    EXPECT_EQ(profile->isOnline, 1);
    ASSERT_TRUE(profile->profile);
    EXPECT_EQ(profile->profile->extra.at("level"), "12");

    EXPECT_TRUE(Auth().IsLogin());
    EXPECT_EQ(Auth().Uid(), user->uid);
    EXPECT_EQ(Auth().ServerId(), "s1");
    EXPECT_EQ(Auth().RoleId(), "r1");
    EXPECT_EQ(Auth().FriendshipVersion(), 3);
    // The token must be shown to be non-empty before the comparison, since two empty tokens would
    // also be equal.
    EXPECT_FALSE(Config()->Token().empty());
    EXPECT_EQ(Config()->Token(), Auth().Token());
    EXPECT_EQ(Api()->CurrentServerId(), "s1");
}

TEST_F(AuthManagerTest, ArgumentErrorsAnswerAtOnceAndSendNothing) {
    CsdkChatConnAuthArgs noServer("", "r1");
    // The server id s9 appears in no other case, so finding it after the loop shows that this call
    // put it there. The later case with an empty code names s1 and must not overwrite it.
    CsdkChatConnAuthArgs noRole("s9", "");
    CsdkChatConnAuthTokenArgs noCode("s1", "");
    // Pairs a call with the exact text it must answer. The call receives its recorder as a
    // parameter, so the loop can give a fresh one to each case and no count carries over.
    struct Case {
        std::function<void(LoginAnswers&)> call;
        const char* msg;
    } cases[] = {
        {[&](LoginAnswers& a) { Auth().Login(nullptr, a.Callback()); },
         "CsdkChatConnAuthArgs is null"},
        {[&](LoginAnswers& a) { Auth().Login(&noServer, a.Callback()); },
         "CsdkChatConnAuthArgs args.ServerId null"},
        {[&](LoginAnswers& a) { Auth().Login(&noRole, a.Callback()); },
         "CsdkChatConnAuthArgs args.RoleId null"},
        {[&](LoginAnswers& a) { Auth().LoginByToken(nullptr, a.Callback()); },
         "CsdkChatConnAuthTokenArgs is null"},
        {[&](LoginAnswers& a) { Auth().LoginByToken(&noCode, a.Callback()); },
         "CsdkChatConnAuthTokenArgs args.AuthCode null"},
    };
    for (const auto& c : cases) {
        LoginAnswers answers;
        c.call(answers);
        // There is no Await here: the count is read straight after the call, which passes only if
        // the callback ran inside it.
        ASSERT_EQ(answers.Count(), 1u) << c.msg;  // before returning
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_ERROR);
        EXPECT_EQ(answers.Get<1>(), c.msg);
        EXPECT_FALSE(answers.Get<2>());
    }
    // The empty role id came after the server id reached the shared envelope.
    EXPECT_EQ(Api()->CurrentServerId(), "s9");
    // Settling first gives a request that was sent by mistake the chance to arrive before the
    // count is taken. Adding both paths covers role and code logins in one check.
    Settle();
    EXPECT_EQ(RequestCount(V2("/auth/role/login")) + RequestCount(V2("/auth/login/code")), 0u);
}

TEST_F(AuthManagerTest, ALoginReplyMissingAPartAnswersOnceAndKeepsNothing) {
    // Each of the three replies lacks exactly one of uid, token and user, so the error text can be
    // tied to that one missing part.
    auth::AuthResponse noUid;
    noUid.set_token("t-1");
    noUid.mutable_user()->mutable_base()->set_serverid("s1");
    auth::AuthResponse noToken;
    noToken.set_uid("u-1");
    noToken.mutable_user()->mutable_base()->set_serverid("s1");
    auth::AuthResponse noUser;
    noUser.set_uid("u-1");
    noUser.set_token("t-1");
    struct Case {
        auth::AuthResponse reply;
        const char* msg;
    } cases[] = {{noUid, "resp not has uid"},
                 {noToken, "resp not has token"},
                 {noUser, "resp not has user"}};
    for (const auto& c : cases) {
        AnswerLoginWith(c.reply);
        CsdkChatConnAuthArgs args("s2", "r1");
        LoginAnswers answers;
        Auth().Login(&args, answers.Callback());
        ASSERT_TRUE(Await(answers));
        EXPECT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_ERROR);
        EXPECT_EQ(answers.Get<1>(), c.msg);
        // Login state, uid and token are checked separately because a faulty reply still carries
        // some of them: the one without a uid has a token, and the one without a token has a uid.
        // Storing fields before the whole reply has been checked would show here.
        EXPECT_FALSE(Auth().IsLogin());
        EXPECT_TRUE(Auth().Uid().empty());
        EXPECT_TRUE(Config()->Token().empty());
    }
}

TEST_F(AuthManagerTest, AServiceRefusalReachesTheLoginWithItsCode) {
    // The service's own number decides the result: 2009 must come out as CODE_LIMITED rather than
    // a general error, with the service's text passed on unchanged.
    chatd->http().SetFault(V2("/auth/role/login"), {ChatdFault::Kind::Code, 2009, "limited"});
    CsdkChatConnAuthArgs args("s1", "r1");
    LoginAnswers answers;
    Auth().Login(&args, answers.Callback());
    ASSERT_TRUE(Await(answers));
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_LIMITED);
    EXPECT_EQ(answers.Get<1>(), "limited");
    EXPECT_FALSE(Auth().IsLogin());
}

TEST_F(AuthManagerTest, AuthCodeLoginTakesTheServerFromTheReplyAndSignOutClearsIt) {
    // The role lives on s7 while the login below passes s1. The two differ so that s7 in the
    // profile, the auth manager and the api object can only have come from the reply.
    OtherUser("s7", "r7");
    const std::string code = IssueAuthCode("s7", "r7");
    ASSERT_FALSE(code.empty());
    EXPECT_FALSE(Auth().IsLogin());  // asking for a code signs nobody in

    CsdkChatConnAuthTokenArgs args("s1", code);  // its server id is not used
    LoginAnswers answers;
    Auth().LoginByToken(&args, answers.Callback());
    ASSERT_TRUE(Await(answers));
    ASSERT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED) << answers.Get<1>();
    EXPECT_EQ(answers.Get<2>()->roleId, "r7");
    EXPECT_EQ(answers.Get<2>()->serverId, "s7");
    EXPECT_FALSE(answers.Get<2>()->profile);  // a code login carries no profile extras
    EXPECT_EQ(Auth().ServerId(), "s7");
    EXPECT_EQ(Api()->CurrentServerId(), "s7");
    EXPECT_TRUE(Auth().HasCachedTokenLogin());
    EXPECT_FALSE(Config()->Token().empty());

    // Logout has to undo more than the login flag: the configuration token, the uid, the cached
    // arguments and the cached code login go too. A leftover cache would let a later ReLogin sign
    // the user back in.
    CodeAnswers logout;
    Auth().Logout(logout.Callback());
    ASSERT_TRUE(Await(logout));
    EXPECT_EQ(logout.Count(), 1u);
    EXPECT_EQ(logout.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(logout.Get<1>(), "logout success");
    // Code that handles a logout answer must not assume it is on the thread that called Logout.
    EXPECT_NE(logout.Last().thread, std::this_thread::get_id());  // the SDK worker
    EXPECT_TRUE(Config()->Token().empty());
    EXPECT_FALSE(Config()->IsPassAuth());
    EXPECT_FALSE(Auth().IsLogin());
    EXPECT_TRUE(Auth().Uid().empty());
    EXPECT_FALSE(Auth().CacheArgs());
    EXPECT_FALSE(Auth().HasCachedTokenLogin());  // the code is dropped
}

TEST_F(AuthManagerTest, ARefusedAuthCodeRequestAnswersEmptyCodeAndUid) {
    // Auth code requests use a path of their own, so a fault on the login paths would not touch
    // them. Code 2004 must come out as CODE_SYSTEM_ERROR.
    chatd->http().SetFault("/ext/spi/v2/auth/login/role", {ChatdFault::Kind::Code, 2004, "down"});
    CsdkUserReqAuthCodeArg arg;
    arg.serverId = "s1";
    arg.roleId = "r1";
    AuthCodeAnswers answers;
    Auth().ReqAuthCode(arg, answers.Callback());
    ASSERT_TRUE(Await(answers));
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SYSTEM_ERROR);
    EXPECT_EQ(answers.Get<1>(), "down");
    // On refusal the callback still gets its code and uid arguments, as empty strings, so a caller
    // has to look at the result code first.
    EXPECT_TRUE(answers.Get<2>().empty());
    EXPECT_TRUE(answers.Get<3>().empty());
}

TEST_F(AuthManagerTest, OverlappingLoginsEachAnswerTheirOwnCallback) {
    // The code is fetched before the overlap starts because LoginByToken needs it as input. The
    // three calls use roles r1, r3 and r4, so an answer given to the wrong login callback shows in
    // the role id.
    const std::string code = IssueAuthCode("s3", "r3");
    CsdkChatConnAuthArgs byRole("s1", "r1");
    CsdkChatConnAuthTokenArgs byCode("s3", code);
    CsdkUserReqAuthCodeArg another;
    another.serverId = "s4";
    another.roleId = "r4";
    LoginAnswers role;
    LoginAnswers token;
    AuthCodeAnswers codeRequest;
    Auth().Login(&byRole, role.Callback());
    Auth().LoginByToken(&byCode, token.Callback());
    Auth().ReqAuthCode(another, codeRequest.Callback());
    // One Pump waits for the three answers in whatever order they arrive. The Settle after it
    // leaves time for a second call of a callback, which the exact counts below would then reveal.
    ASSERT_TRUE(Pump([&] { return role.Count() && token.Count() && codeRequest.Count(); }));
    Settle();
    ASSERT_EQ(role.Count(), 1u);
    ASSERT_EQ(token.Count(), 1u);
    ASSERT_EQ(codeRequest.Count(), 1u);
    EXPECT_EQ(role.Get<2>()->roleId, "r1");
    EXPECT_EQ(token.Get<2>()->roleId, "r3");
    EXPECT_FALSE(codeRequest.Get<2>().empty());
}

TEST_F(AuthManagerTest, ReLoginRepeatsTheCachedRequestOneAtATime) {
    // With no earlier login there is nothing to repeat, so ReLogin must fail before returning and
    // must not leave its in-progress flag set, which would block later attempts.
    CodeAnswers early;
    Auth().ReLogin(early.Callback());
    ASSERT_EQ(early.Count(), 1u);
    EXPECT_EQ(early.Get<0>(), CsdkChatCode::CODE_FAIL);
    EXPECT_EQ(early.Get<1>(), "_cacheArgs is null");
    EXPECT_FALSE(Auth().InRoleReLogin());

    // This login fills the cache that ReLogin repeats. Its token is kept so that a different one
    // afterwards proves a new login took place.
    SignIn("s1", "r1");
    const std::string firstToken = Config()->Token();
    CodeAnswers first;
    CodeAnswers second;
    Auth().ReLogin(first.Callback());
    EXPECT_FALSE(Auth().IsLogin());  // until its reply
    // Issued before anything is awaited, so the first re-login is still under way and this one
    // must be turned away without disturbing it.
    Auth().ReLogin(second.Callback());
    ASSERT_EQ(second.Count(), 1u);  // at once
    EXPECT_EQ(second.Get<0>(), CsdkChatCode::CODE_OPERATION_TOO_FREQUENTLY);
    ASSERT_TRUE(Await(first));
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(first.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(first.Get<1>(), "ReLogin success");
    EXPECT_TRUE(Auth().IsLogin());
    EXPECT_FALSE(Auth().InRoleReLogin());
    EXPECT_NE(Config()->Token(), firstToken);
    EXPECT_EQ(Posted<auth::RoleLoginRequest>(V2("/auth/role/login")).back().roleid(), "r1");

    // A failed one answers with its code, and the next one may go.
    chatd->http().SetFault(V2("/auth/role/login"), {ChatdFault::Kind::Status500, 0, "", 0, 1});
    // The fault just set hits a single request: nothing clears it, yet the re-login after this one
    // succeeds.
    CodeAnswers failed;
    Auth().ReLogin(failed.Callback());
    ASSERT_TRUE(Await(failed));
    EXPECT_EQ(failed.Count(), 1u);
    EXPECT_EQ(failed.Get<0>(), CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(failed.Get<1>(), CsdkChatConnApiUtil::kNoDataText);
    // The flag has to drop on failure as well, or the next ReLogin would be refused as too
    // frequent. The cached arguments must survive too, since that next call repeats them.
    EXPECT_FALSE(Auth().InRoleReLogin());
    EXPECT_FALSE(Auth().IsLogin());
    CodeAnswers again;
    Auth().ReLogin(again.Callback());
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again.Get<0>(), CsdkChatCode::CODE_SUCCEED);
}

TEST_F(AuthManagerTest, KickOffDropsTheSignInButKeepsTheConfigurationToken) {
    SignIn();
    // Read before the kick-off to compare afterwards. This is where KickOff differs from Logout:
    // the auth manager's token is emptied, but the configuration keeps its own.
    const std::string token = Config()->Token();
    Auth().KickOff();
    EXPECT_FALSE(Auth().IsLogin());
    EXPECT_TRUE(Auth().Uid().empty());
    EXPECT_TRUE(Auth().Token().empty());
    EXPECT_FALSE(Auth().CacheArgs());
    EXPECT_EQ(Config()->Token(), token);
    CodeAnswers relogin;
    Auth().ReLogin(relogin.Callback());
    // Read without waiting, because a ReLogin that finds no cached arguments answers before it
    // returns.
    EXPECT_EQ(relogin.Get<1>(), "_cacheArgs is null");
}

TEST_F(AuthManagerTest, TokensAndAuthCodesReachNoLogLine) {
    // Capturing starts before the first auth code request, so lines written while the code is
    // being issued are searched as well.
    engine::LogCapture log;
    LogHelperScope logging;
    const std::string code = IssueAuthCode("s5", "r5");
    CsdkChatConnAuthTokenArgs byCode("s5", code);
    LoginAnswers token;
    Auth().LoginByToken(&byCode, token.Callback());
    ASSERT_TRUE(Await(token));
    // A login replaces the configuration token, so the value is collected after each one. The list
    // ends up with four entries: the code and the tokens of the code login, the role login and the
    // re-login.
    std::vector<std::string> secrets = {code, Config()->Token()};
    SignIn();
    secrets.push_back(Config()->Token());
    CodeAnswers relogin;
    Auth().ReLogin(relogin.Callback());
    ASSERT_TRUE(Await(relogin));
    secrets.push_back(Config()->Token());
    // With no captured lines the loops below would have nothing to compare and the test would pass
    // without proving anything.
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines())
        for (const auto& secret : secrets) {
            // An empty string is found at position 0 of any line, so an empty entry would look
            // like a leak. Stopping here reports the real cause.
            ASSERT_FALSE(secret.empty());
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        }
}

}  // namespace
}  // namespace vorn::chat
