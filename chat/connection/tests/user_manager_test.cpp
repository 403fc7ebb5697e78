/*
 * Checks how user lookups and profile updates talk to a test chat service: which request paths
 * they send, which code and text they answer, and what they leave in the mapping cache. The
 * fixture signs in r1 on s1, adds two more users and clears the request log, so that a test sees
 * only its own requests. Its helpers start one operation, wait for the answer and flatten it into
 * an Outcome, which the table tests compare with their expectations. Tests about answers given
 * before the call returns, or about overlapping calls, use the answer recorders directly, because
 * the helpers wait.
 */
#include <gtest/gtest.h>

#include "chat/connection/tests/ManagerFixture.h"
#include "client/v2/dto/user/user_dto.pb.h"

namespace vorn::chat {
namespace {

using testing::Answers;
namespace user = zezedu::client::v2::dto::user;
using chatd::ChatdFault;
using Profile = std::shared_ptr<CsdkChatUserProfile>;

using ProfileAnswers = Answers<CsdkChatCode, std::string, Profile, std::any>;
using UidAnswers = Answers<CsdkChatCode, std::string, std::string>;
using BatchAnswers = Answers<CsdkChatCode, std::string, std::vector<Profile>, std::any>;
using ByUidAnswers = Answers<CsdkChatCode, Profile, std::string>;

// What one operation answered, as a table case sees it.
struct Outcome {
    // Read when the wait ends. The tables expect exactly 1, so a callback that has run twice by
    // then fails the case.
    size_t calls = 0;
    // Starts as an error, so that an outcome nobody filled in cannot pass for a success.
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    // The Of overload for each answer shape fills only the fields that shape carries; the others
    // keep their empty defaults.
    Profile profile;
    std::vector<Profile> profiles;
    std::string uid;
};

// Three users on two servers: the signed-in r1 and Bob share s1, while Carol on s2 shows whether
// the server id given to a lookup is really used.
struct UserManagerTest : testing::ManagerFixture {
    chatd::ChatdUser bob;    // same server
    chatd::ChatdUser carol;  // another server

    // The order matters: the base fixture provides chatd and the managers, and the users must
    // exist before the request log is cleared.
    void SetUp() override {
        ManagerFixture::SetUp();
        SignIn("s1", "r1");
        bob = OtherUser("s1", "r2", "Bob");
        // Written to the service's state after bob was copied, so a test can learn the title only
        // from a reply, not from the local bob.
        chatd->state().UpdateUser(bob.uid,
                                  [](chatd::ChatdUser& u) { u.extra["title"] = "knight"; });
        carol = OtherUser("s2", "r3", "Carol");
        // Drops whatever the sign-in and user setup sent; ArgumentErrorsAnswerAtOnceWithTheirTexts
        // relies on an empty log from here on.
        chatd->http().ClearRequests();
    }

    // A timeout is a non-fatal failure here, because ASSERT macros need a function returning void
    // and this one returns the outcome.
    template <class A>
    Outcome Wait(const A& answers) {
        EXPECT_TRUE(Await(answers));
        Outcome outcome;
        outcome.calls = answers.Count();
        return outcome;
    }
    // The overload is picked by the answer type alone. The fourth value, the std::any, is not
    // carried into the Outcome.
    Outcome Of(const ProfileAnswers& a) {
        Outcome o = Wait(a);
        o.code = a.template Get<0>();
        o.msg = a.template Get<1>();
        o.profile = a.template Get<2>();
        return o;
    }
    Outcome Of(const UidAnswers& a) {
        Outcome o = Wait(a);
        o.code = a.template Get<0>();
        o.msg = a.template Get<1>();
        o.uid = a.template Get<2>();
        return o;
    }
    Outcome Of(const BatchAnswers& a) {
        Outcome o = Wait(a);
        o.code = a.template Get<0>();
        o.msg = a.template Get<1>();
        o.profiles = a.template Get<2>();
        return o;
    }
    // This shape has the profile second and the text last, the reverse of ProfileAnswers, so the
    // indexes must not be copied from the overloads above.
    Outcome Of(const ByUidAnswers& a) {
        Outcome o = Wait(a);
        o.code = a.template Get<0>();
        o.profile = a.template Get<1>();
        o.msg = a.template Get<2>();
        return o;
    }

    // Takes the server id first, while the profile helpers below take the role id first. Both are
    // strings, so a swapped pair still compiles and merely looks up the wrong user.
    Outcome QueryUid(const std::string& serverId, const std::string& roleId) {
        CsdkChatQueryUidArgs args;
        args.serverId = serverId;
        args.roleId = roleId;
        UidAnswers a;
        Users().QueryUidByRoleId(args, a.Callback());
        return Of(a);
    }
    Outcome FetchByUid(const std::string& uid) {
        CsdkChatUserProfileFetchArgByUid args(uid);
        args.Extra = std::string("mine");
        ProfileAnswers a;
        Users().UserProfileFetchByUId(args, a.Callback());
        return Of(a);
    }
    // The fetch by role takes two requests, role to uid and then uid to profile, which is why the
    // error table can fail it at either step.
    Outcome FetchByRole(const std::string& roleId, const std::string& serverId) {
        CsdkChatUserProfileFetchArg args(roleId, serverId);
        args.Extra = std::string("mine");
        ProfileAnswers a;
        Users().UserProfileFetchByRoleId(args, a.Callback());
        return Of(a);
    }
    // Differs from FetchByRole only in the operation called and in leaving Extra unset; the tables
    // expect the same two request paths from it.
    Outcome QueryByRole(const std::string& roleId, const std::string& serverId) {
        CsdkChatUserProfileFetchArg args(roleId, serverId);
        ProfileAnswers a;
        Users().UserProfileQueryByRoleId(args, a.Callback());
        return Of(a);
    }
    Outcome FetchByRoleAndServer(const std::string& roleId, const std::string& serverId) {
        CsdkChatUserProfileFetchArgForCs args(roleId, serverId);
        ProfileAnswers a;
        Users().UserProfileFetchByRoleIdAndServerId(args, a.Callback());
        return Of(a);
    }
    // No server id is passed, and the batch case checks that the request goes out with that field
    // empty.
    Outcome Batch(std::vector<std::string> roleIds) {
        CsdkChatUserProfileBatchFetchArg args(std::move(roleIds));
        BatchAnswers a;
        Users().UserProfileFetchByRoleId_Batch(args, a.Callback());
        return Of(a);
    }
    Outcome ByUid(const std::string& uid, bool useCache) {
        ByUidAnswers a;
        Users().UserProfileByUid(uid, a.Callback(), useCache);
        return Of(a);
    }
    // The manager's live cache, not a copy: checks through it see what the operation just run has
    // stored.
    CsdkUserMappingMrg& Cache() { return *managers->csdkUserMappingMrg; }
};

// Runs every case against one fixture, so the cache carries over from case to case. The fetches
// must still send all their requests, even for Bob, whom earlier cases have already looked up.
TEST_F(UserManagerTest, LookupsAskTheirPathsAndMapTheReplies) {
    // A user no other case looks up. The last case needs him absent from the cache to show that a
    // lookup without the cache does not write to it.
    const chatd::ChatdUser dave = OtherUser("s2", "r4");
    struct Case {
        const char* name;
        std::function<Outcome()> run;
        std::vector<std::string> paths;
        std::function<void(const Outcome&)> check;
    } cases[] = {
        {"uid by role",
         [&] { return QueryUid("s1", "r2"); },
         {"/user/uid"},
         [&](const Outcome& o) {
             // Ends in the uid alone; the request is read back as well, to show that server and
             // role went into their own fields.
             EXPECT_EQ(o.uid, bob.uid);
             auto sent = Posted<user::UserIdFindRequest>(V2("/user/uid")).back();
             EXPECT_EQ(sent.serverid(), "s1");
             EXPECT_EQ(sent.roleid(), "r2");
         }},
        {"uid by role on another server",
         [&] {
             // The arguments name s1 but the call names s2. Role r3 lives on s2, so getting
             // Carol's uid shows that the separate server parameter wins.
             CsdkChatQueryUidArgs args;
             args.serverId = "s1";
             args.roleId = "r3";
             UidAnswers a;
             Users().QueryUidByRoleIdAndServerId("s2", args, a.Callback());
             return Of(a);
         },
         {"/user/uid"},
         [&](const Outcome& o) { EXPECT_EQ(o.uid, carol.uid); }},
        {"profile by uid",
         [&] { return FetchByUid(bob.uid); },
         {"/user/find"},
         [&](const Outcome& o) {
             EXPECT_EQ(o.profile->roleName, "Bob");
             ASSERT_TRUE(o.profile->profile);
             // Compares with the title that SetUp stored in the service, so the extra entries must
             // have survived the reply's mapping.
             EXPECT_EQ(o.profile->profile->extra.at("title"), "knight");
             EXPECT_EQ(Posted<user::UserFindRequest>(V2("/user/find")).back().uid(), bob.uid);
         }},
        {"profile by role",
         [&] { return FetchByRole("r2", "s1"); },
         {"/user/uid", "/user/find"},
         [&](const Outcome& o) {
             EXPECT_EQ(o.msg, "");
             EXPECT_EQ(o.profile->uid, bob.uid);
             ASSERT_TRUE(o.profile->profile);  // the full form
             // The two cache maps are checked separately: role id to uid, and uid to the very same
             // profile object that was handed to the callback.
             EXPECT_EQ(Cache().RoleMappingToUidByKey("r2"), bob.uid);
             EXPECT_EQ(Cache().UidMappingUserProfile(bob.uid), o.profile);
         }},
        {"profile query by role across servers",
         [&] { return QueryByRole("r3", "s2"); },
         {"/user/uid", "/user/find"},
         [&](const Outcome& o) { EXPECT_EQ(o.profile->serverId, "s2"); }},
        {"profile by role and server",
         [&] { return FetchByRoleAndServer("r3", "s2"); },
         {"/user/role"},
         [&](const Outcome& o) {
             EXPECT_EQ(o.profile->uid, carol.uid);
             EXPECT_FALSE(o.profile->profile);  // the short form
             auto sent = Posted<user::UserFindByRoleIdRequest>(V2("/user/role")).back();
             EXPECT_EQ(sent.roleid(), "r3");
             EXPECT_EQ(sent.serverid(), "s2");
             // This operation is checked through the map keyed by role id, unlike the two-step
             // fetch above, which is checked by uid.
             EXPECT_EQ(Cache().RoleMappingUserProfile("r3"), o.profile);
         }},
        {"batch by role ids",
         [&] {
             // Role r9 belongs to no user: three ids are sent, r9 among them at index 1, and two
             // profiles come back.
             return Batch({"r2", "r9", "r1"});
         },
         {"/user/list/role"},
         [&](const Outcome& o) {
             // Only what the service found, in its order.
             ASSERT_EQ(o.profiles.size(), 2u);
             EXPECT_EQ(o.profiles[0]->roleId, "r2");
             EXPECT_EQ(o.profiles[1]->roleId, "r1");
             auto sent = Posted<user::UserFindListByRoleIdRequest>(V2("/user/list/role")).back();
             ASSERT_EQ(sent.roleids_size(), 3);
             EXPECT_EQ(sent.roleids(1), "r9");
             EXPECT_TRUE(sent.serverid().empty());
             EXPECT_EQ(Cache().RoleMappingToUidByKey("r2"), bob.uid);
         }},
        {"profile by uid without the cache",
         [&] { return ByUid(dave.uid, false); },
         {"/user/find"},
         [&](const Outcome& o) {
             EXPECT_EQ(o.profile->roleId, "r4");
             EXPECT_FALSE(Cache().UidMappingUserProfile(dave.uid));  // never written
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of the previous case, and those of making dave, so the path
        // comparison covers one operation only.
        chatd->http().ClearRequests();
        Outcome outcome = c.run();
        EXPECT_EQ(outcome.calls, 1u);
        // Fatal on purpose: check dereferences the profile, which a failed call leaves null. The
        // service's text is printed with the failure.
        ASSERT_EQ(outcome.code, CsdkChatCode::CODE_SUCCEED) << outcome.msg;
        std::vector<std::string> paths;
        for (const auto& record : chatd->http().Requests()) paths.push_back(record.path);
        std::vector<std::string> expected;
        for (const auto& path : c.paths) expected.push_back(V2(path));
        // Compares the whole list in order, so an extra, missing or reordered request fails the
        // case. FetchByRole must give exactly /user/uid and then /user/find.
        EXPECT_EQ(paths, expected);
        c.check(outcome);
    }
}

// Each callback must have run by the time the call returns, so the count is read without waiting
// and no request may reach the service.
TEST_F(UserManagerTest, ArgumentErrorsAnswerAtOnceWithTheirTexts) {
    struct Case {
        std::function<void(ProfileAnswers&)> call;
        const char* msg;
    } cases[] = {
        {[&](ProfileAnswers& a) {
             Users().UserProfileFetchByUId(CsdkChatUserProfileFetchArgByUid(""), a.Callback());
         },
         "uid IsNullOrEmpty"},
        {[&](ProfileAnswers& a) {
             Users().UserProfileFetchByRoleId(CsdkChatUserProfileFetchArg("", "s1"), a.Callback());
         },
         "RoleId IsNullOrEmpty"},
        {[&](ProfileAnswers& a) {
             Users().UserProfileFetchByRoleId(CsdkChatUserProfileFetchArg("r2", ""), a.Callback());
         },
         "ServerId IsNullOrEmpty"},
        {[&](ProfileAnswers& a) {  // both empty: the role id wins
             Users().UserProfileQueryByRoleId(CsdkChatUserProfileFetchArg("", ""), a.Callback());
         },
         "RoleId IsNullOrEmpty"},
        {[&](ProfileAnswers& a) {
             Users().UserProfileFetchByRoleIdAndServerId(CsdkChatUserProfileFetchArgForCs("r2", ""),
                                                         a.Callback());
         },
         "ServerId IsNullOrEmpty"},
    };
    for (const auto& c : cases) {
        ProfileAnswers answers;
        c.call(answers);
        ASSERT_EQ(answers.Count(), 1u) << c.msg;
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_FAIL);
        EXPECT_EQ(answers.Get<1>(), c.msg);
        EXPECT_FALSE(answers.Get<2>());
    }
    ByUidAnswers byUid;
    Users().UserProfileByUid("", byUid.Callback(), true);
    ASSERT_EQ(byUid.Count(), 1u);
    EXPECT_EQ(byUid.Get<2>(), "uid is empty");
    // The log is checked only after this, so that a request sent late would be caught as well.
    Settle();
    EXPECT_TRUE(chatd->http().Requests().empty());
}

// Injects the same fault, 2004 with a fixed text, at one path per case. Most cases answer
// CODE_SYSTEM_ERROR; lookups that start from role ids replace the service's text with the
// not-found text and the ids, and the others pass it on.
TEST_F(UserManagerTest, EveryOperationAnswersAServerErrorOnceWithItsRule) {
    const std::string notFound = CsdkChatUserMrg::kNotFoundRoleId;
    struct Case {
        const char* path;
        std::function<Outcome()> run;
        CsdkChatCode code;
        std::string msg;
    } cases[] = {
        {"/user/uid", [&] { return QueryUid("s1", "r2"); }, CsdkChatCode::CODE_SYSTEM_ERROR,
         "fault hook"},
        // A failed fetch by uid reports 2001 with the service's text.
        {"/user/find", [&] { return FetchByUid(bob.uid); }, CsdkChatCode::CODE_FAIL, "fault hook"},
        {"/user/find", [&] { return FetchByRole("r2", "s1"); }, CsdkChatCode::CODE_SYSTEM_ERROR,
         notFound + "r2"},
        {"/user/uid", [&] { return QueryByRole("r2", "s1"); }, CsdkChatCode::CODE_SYSTEM_ERROR,
         notFound + "r2"},
        {"/user/role", [&] { return FetchByRoleAndServer("r3", "s2"); },
         CsdkChatCode::CODE_SYSTEM_ERROR, notFound + "r3"},
        {"/user/list/role",
         [&] {
             // The ids are joined with a comma and no space, giving r2,r3 after the not-found
             // text.
             return Batch({"r2", "r3"});
         },
         CsdkChatCode::CODE_SYSTEM_ERROR, notFound + "r2,r3"},
        {"/user/find", [&] { return ByUid(bob.uid, true); }, CsdkChatCode::CODE_SYSTEM_ERROR,
         "fault hook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        chatd->http().SetFault(V2(c.path), {ChatdFault::Kind::Code, 2004, "fault hook"});
        Outcome outcome = c.run();
        // Cleared before the next case: a fault left on /user/uid by the first one would stop
        // FetchByRole before it reached /user/find.
        chatd->http().ClearFaults();
        EXPECT_EQ(outcome.calls, 1u);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.msg, c.msg);
        EXPECT_FALSE(outcome.profile);
    }
    // An unknown role fails at its first step with the service's code.
    chatd->http().ClearRequests();
    Outcome unknown = FetchByRole("r404", "s1");
    EXPECT_EQ(unknown.code, CsdkChatCode::CODE_NOT_FOUND);
    EXPECT_EQ(unknown.msg, notFound + "r404");
    // No uid was found, so the second step must not be sent at all.
    EXPECT_EQ(RequestCount(V2("/user/find")), 0u);
}

// A fetch by role has to serve a later lookup by uid, which shows that both operations share one
// cache.
TEST_F(UserManagerTest, AFetchFillsTheCacheThatTheNextLookupHits) {
    ASSERT_EQ(FetchByRole("r2", "s1").code, CsdkChatCode::CODE_SUCCEED);
    chatd->http().ClearRequests();
    ByUidAnswers cached;
    Users().UserProfileByUid(bob.uid, cached.Callback(), true);
    ASSERT_EQ(cached.Count(), 1u);  // before returning
    EXPECT_EQ(cached.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(cached.Get<1>()->roleName, "Bob");
    // Without the cache the service is always asked.
    EXPECT_EQ(ByUid(bob.uid, false).code, CsdkChatCode::CODE_SUCCEED);
    // Counts the uncached call alone, so it also shows that the cached lookup sent nothing. It has
    // to be read before Carol's lookup adds another request.
    EXPECT_EQ(RequestCount(V2("/user/find")), 1u);
    // A miss asks and stores what it learnt.
    EXPECT_FALSE(Cache().UidMappingUserProfile(carol.uid));
    EXPECT_EQ(ByUid(carol.uid, true).code, CsdkChatCode::CODE_SUCCEED);
    // The lookup went by uid, but the role mapping is filled from the same profile.
    EXPECT_EQ(Cache().RoleMappingToUidByKey("r3"), carol.uid);
}

// The second query starts before the first is waited for. The two expect different uids, so
// replies given to the wrong caller would show.
TEST_F(UserManagerTest, OverlappingUidQueriesEachGetTheirOwnReply) {
    CsdkChatQueryUidArgs first;
    first.serverId = "s1";
    first.roleId = "r2";
    CsdkChatQueryUidArgs second;
    second.serverId = "s2";
    second.roleId = "r3";
    UidAnswers a;
    UidAnswers b;
    Users().QueryUidByRoleId(first, a.Callback());
    Users().QueryUidByRoleId(second, b.Callback());
    ASSERT_TRUE(Pump([&] { return a.Count() && b.Count(); }));
    // The counts are read again after this, so that a second answer arriving late to either
    // callback is caught.
    Settle();
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_EQ(a.Get<2>(), bob.uid);
    EXPECT_EQ(b.Get<2>(), carol.uid);
}

// Runs as one sequence on the signed-in user: the profile update sets motto, the merge adds rank
// beside it, and the overwrite then leaves rank alone. Each step relies on the state the one
// before it left.
TEST_F(UserManagerTest, ProfileUpdatesChangeTheSignedInUser) {
    using Update = Answers<CsdkChatCode, std::string, std::shared_ptr<user::UserUpdateResponse>,
                           std::shared_ptr<user::UserUpdateRequest>, std::any>;
    CsdkChatUserProfile own;
    own.roleName = "Alice";
    own.gender = 2;
    own.avatarUrl = "https://a.invalid/alice.png";
    own.profile = std::make_shared<CsdkChatProfile>();
    own.profile->extra["motto"] = "onward";
    Update update;
    Users().UpdateUserProfile(own, "mark", update.Callback(), std::string("x"));
    ASSERT_TRUE(Await(update));
    EXPECT_EQ(update.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // The caller's own value comes back as the last argument, unchanged in type; any_cast would
    // throw on another type.
    EXPECT_EQ(std::any_cast<std::string>(update.Get<4>()), "x");
    auto sent = Posted<user::UserUpdateRequest>(V2("/user/profile/update")).back();
    EXPECT_EQ(sent.rolename(), "Alice");
    EXPECT_EQ(sent.gender(), 2);
    EXPECT_EQ(sent.profile().extra().at("motto"), "onward");

    using Extra =
        Answers<CsdkChatCode, std::string, std::shared_ptr<user::UserProfileExtraUpdateResponse>,
                std::shared_ptr<user::UserProfileExtraUpdateRequest>, std::any>;
    using Overwrite =
        Answers<CsdkChatCode, std::string, std::shared_ptr<user::UserProfileExtraOverwriteResponse>,
                std::shared_ptr<user::UserProfileExtraOverwriteRequest>, std::any>;
    CsdkChatProfile more;
    more.extra["rank"] = "3";
    Extra merged;
    Users().UpdateUserExtra(&more, merged.Callback());
    ASSERT_TRUE(Await(merged));
    // Read from the service's state rather than the reply, to show that the merge kept the role
    // name and motto from the update before it.
    auto me = chatd->state().FindUserByRole("s1", "r1");
    EXPECT_EQ(me->roleName, "Alice");
    EXPECT_EQ(me->extra.at("motto"), "onward");
    EXPECT_EQ(me->extra.at("rank"), "3");

    Overwrite replaced;
    Users().OverwriteUserExtra(&more, replaced.Callback());
    ASSERT_TRUE(Await(replaced));
    EXPECT_EQ(replaced.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    me = chatd->state().FindUserByRole("s1", "r1");
    // Only rank was sent, so a size of 1 means that motto is gone, where the merge had kept it.
    EXPECT_EQ(me->extra.size(), 1u);
    // No record: no entries.
    Extra none;
    // A null profile still sends a request. Were none sent, back() would find the earlier merge
    // with its one entry, and the size check would fail.
    Users().UpdateUserExtra(nullptr, none.Callback());
    ASSERT_TRUE(Await(none));
    EXPECT_EQ(Posted<user::UserProfileExtraUpdateRequest>(V2("/user/profile/extra/update"))
                  .back()
                  .extra_size(),
              0);
}

}  // namespace
}  // namespace vorn::chat
