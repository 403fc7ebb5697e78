// The store side of the data layer against the development chat service: the hub over the
// connection service's own managers, after a real login. Single conversations are created
// from the service's user records, a room conversation from its group record, and a removal
// reaches the service's session delete.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/HttpClient.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "tools/chatd/Chatd.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

// The code starts as CODE_FAIL, so an answer that was not filled in cannot pass for a success.
struct Answer {
    CsdkChatCode code = CsdkChatCode::CODE_FAIL;
    std::shared_ptr<CsdkChatConversation> conversation;
    std::string text;
};

// Answers from the main thread only (the slots deliver there).
struct AnswerList {
    // Holds the answers in order of arrival; a length above 1 reveals a request that was answered
    // twice.
    std::vector<Answer> all;
    // The callback captures this, so the list has to stay in place for as long as answers can
    // arrive.
    CsdkRecentConversationDp::CreateRc Callback() {
        return CsdkRecentConversationDp::CreateRc(
            [this](const CsdkChatCode& c, const std::shared_ptr<CsdkChatConversation>& conv,
                   const std::string& t) {
                all.push_back({c, conv, t});
            });
    }
};

// Brings up a complete client against a chat service running inside the test, logs in, and
// attaches the hub. Members are destroyed in reverse order, so the engine goes last.
struct StoreChatdTest : ::testing::Test {
    engine::Engine engine;
    std::shared_ptr<engine::HttpClient> client;
    std::unique_ptr<chatd::Chatd> chatd;
    std::shared_ptr<CsdkChatUserProfile> self;

    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        runtime::VSLoom::Initialize();
        runtime::ThreadActionWorker::Init();
        // The data layer's workers tick on the timer service of this test's engine.
        runtime::VornDTimerGlobalMrg::Instance()->InitMainThread();
        // These settings and parts are static and would otherwise carry over from an earlier test
        // in the same process.
        CsdkStaticSetting::ResetToDefaults();
        CsdkChatSettingMrg::ResetToDefaults();
        CsdkChatConnSettings::ResetToDefaults();
        CsdkConversationReadSeqStroage::ResetForTests();
        CsdkDataService::ResetParts();
        // Kept as a member as well, because Settle asks it how many requests are still pending.
        client = std::make_shared<engine::HttpClient>();
        AsyncHttp::SetHttpClient(client);
        chatd = std::make_unique<chatd::Chatd>();
        // The service has to be running before its addresses and product data are read below.
        ASSERT_TRUE(chatd->Start().ok());
        CsdkChatConnSettings::SetLogTracerHost(chatd->LogTracerHost());

        CsdkChatConnInitArgs args(chatd->state().product().id, chatd->state().product().key);
        args.SetHttpUrl(chatd->HttpUrl());
        int inits = 0;
        CsdkChatCode initCode = CsdkChatCode::CODE_FAIL;
        // Counting calls apart from the code lets the wait end on a failure too, so the next check
        // reports the code instead of a timeout.
        CsdkChatConnService::Instance()->InitService(&args, [&](CsdkChatCode code, std::string) {
            ++inits;
            initCode = code;
        });
        ASSERT_TRUE(Pump([&] { return inits > 0; }));
        ASSERT_EQ(initCode, CsdkChatCode::CODE_SUCCEED);

        auto auth = CsdkChatConnService::Instance()->Managers()->csdkChatConnAuthMrg;
        // Logs in on server "s1", the same server UidOf uses for the other roles.
        CsdkChatConnAuthArgs login("s1", "me");
        int logins = 0;
        auth->Login(&login,
                    [&](CsdkChatCode code, std::string, std::shared_ptr<CsdkChatUserProfile> p) {
                        ++logins;
                        // The profile is stored on success alone, so the null check after the wait
                        // also covers a refused login.
                        if (code == CsdkChatCode::CODE_SUCCEED) self = std::move(p);
                    });
        ASSERT_TRUE(Pump([&] { return logins > 0; }));
        ASSERT_NE(self, nullptr);

        auto hub = CsdkDataService::Instance();
        // The hub is attached after the login, as it needs the profile and user mark that the
        // login returned.
        hub->OnStart();
        hub->UpdateSelfProfile(self);
        hub->SetLocalUserUid(self->ChatUserMark());
    }
    void TearDown() override {
        // The hub goes first, then the bound callbacks. The two frames let work already queued for
        // the main thread run while the service and the connection still exist.
        CsdkDataService::Instance()->Dispose();
        CsdkRecentConversationDp::CleanDelegate();
        engine.RunFrames(2);
        chatd->Stop();
        CsdkChatConnService::Instance()->Dispose();
        // The timer may be absent, hence the check before it is disposed.
        if (auto timer = runtime::VornDTimerGlobalMrg::Existing()) timer->Dispose();
        runtime::VornDTimerGlobalMrg::Release();
        // Drops the static reference to this test's client so that it does not outlive the
        // fixture.
        AsyncHttp::SetHttpClient(nullptr);
        CsdkChatConnSettings::ResetToDefaults();
    }

    // Runs frames until the condition holds or the limit of 20 is reached; the result tells which,
    // so callers assert on it.
    bool Pump(const std::function<bool()>& done) { return engine.RunUntil(done, 20); }
    // In flight settled, and a few frames more: a second answer would show in them.
    void Settle() {
        EXPECT_TRUE(Pump([&] { return client->PendingCount() == 0; }));
        engine.RunFrames(5);
    }
    static std::shared_ptr<CsdkDataService> Hub() { return CsdkDataService::Instance(); }

    // Logs a role in directly in the state of the service, which gives it a user record without a
    // request from the client. A role that skips this step is unknown to the service.
    std::string UidOf(const std::string& roleId) {
        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = roleId;
        role.roleName = "name-" + roleId;
        return chatd->state().LoginRole(role).first.uid;
    }

    bool Recorded(const std::string& pathEnd) const {
        for (const auto& r : chatd->http().Requests()) {
            // The length is tested first because the subtraction below is unsigned: a path of 2
            // characters minus an ending of 15 would wrap to a huge offset. Requests that were not
            // accepted do not count.
            if (r.path.size() >= pathEnd.size() &&
                r.path.compare(r.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0 &&
                r.accepted)
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(StoreChatdTest, ASingleByRoleComesFromTheServiceUserAndIsListed) {
    // Registers the friend first, so the service has a user to return for that role.
    const std::string uid = UidOf("friend");
    AnswerList answers;
    // The ticket stands for the bound callback, and the create call below gets the ticket instead
    // of the function.
    auto ticket = CsdkRecentConversationDp::BindCreateRc(answers.Callback());
    auto args = std::make_shared<CsdkSingleConversationArgs>("friend", "s1");
    Hub()->RecentConversationCreate(CsdkChatConversationType::Single, "friend", "s1", args, nullptr,
                                    ticket);
    ASSERT_TRUE(Pump([&] { return !answers.all.empty(); }));
    // Waiting for the first answer is not enough; the frames run here give a second one time to
    // appear before the count is checked.
    Settle();
    ASSERT_EQ(answers.all.size(), 1u);
    ASSERT_EQ(answers.all[0].code, CsdkChatCode::CODE_SUCCEED) << answers.all[0].text;
    ASSERT_NE(answers.all[0].conversation, nullptr);
    ASSERT_NE(answers.all[0].conversation->UserProfile(), nullptr);
    EXPECT_EQ(answers.all[0].conversation->UserProfile()->uid, uid);
    EXPECT_EQ(answers.all[0].conversation->UserProfile()->roleName, "name-friend");
    // The request named role and server, but the conversation is keyed by the uid the service
    // returned, with "0:" in front.
    EXPECT_EQ(answers.all[0].conversation->SessionMark(), "0:" + uid);

    auto listed = Hub()->RecentConversation();
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]->SessionMark(), "0:" + uid);
    // The listing is a copy: writing it changes nothing in the store.
    (*listed)[0]->ConversationStatus = -1;
    // Status -1 on the listed copy must not hide the stored conversation.
    EXPECT_NE(Hub()->RecentConversationBySessionMark("0:" + uid), nullptr);
}

TEST_F(StoreChatdTest, AnUnknownRoleIsAnsweredOnceWithTheServiceFailure) {
    AnswerList answers;
    auto ticket = CsdkRecentConversationDp::BindCreateRc(answers.Callback());
    // This role was not passed to UidOf, so the service has no user for it.
    auto args = std::make_shared<CsdkSingleConversationArgs>("nobody", "s1");
    Hub()->RecentConversationCreate(CsdkChatConversationType::Single, "nobody", "s1", args, nullptr,
                                    ticket);
    ASSERT_TRUE(Pump([&] { return !answers.all.empty(); }));
    Settle();
    ASSERT_EQ(answers.all.size(), 1u);
    EXPECT_NE(answers.all[0].code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(answers.all[0].conversation, nullptr);
    // A failed creation must not leave a half-made entry in the listing.
    EXPECT_TRUE(Hub()->RecentConversation()->empty());
}

TEST_F(StoreChatdTest, ARemovedSingleIsDeletedAtTheServiceAndLeavesTheListing) {
    const std::string uid = UidOf("friend");
    AnswerList created;
    auto ticket = CsdkRecentConversationDp::BindCreateRc(created.Callback());
    Hub()->RecentConversationCreate(CsdkChatConversationType::Single, "friend", "s1",
                                    std::make_shared<CsdkSingleConversationArgs>("friend", "s1"),
                                    nullptr, ticket);
    ASSERT_TRUE(Pump([&] { return !created.all.empty(); }));
    ASSERT_EQ(created.all[0].code, CsdkChatCode::CODE_SUCCEED);
    // Forgets the requests of login and creation, so the delete found at the end was made after
    // this point.
    chatd->http().ClearRequests();

    AnswerList deleted;
    // A separate list and slot keep the delete answer apart from the one for the creation.
    auto deleteTicket = CsdkRecentConversationDp::BindDeleteRc(deleted.Callback());
    // Removal names the conversation by its client mark.
    EXPECT_EQ(created.all[0].conversation->Mark(), "Single:" + uid);
    Hub()->RecentConversationDelete(CsdkChatConversationType::Single,
                                    created.all[0].conversation->Mark(), deleteTicket);
    ASSERT_TRUE(Pump([&] { return !deleted.all.empty(); }));
    Settle();
    ASSERT_EQ(deleted.all.size(), 1u);
    EXPECT_EQ(deleted.all[0].code, CsdkChatCode::CODE_SUCCEED) << deleted.all[0].text;
    EXPECT_TRUE(Hub()->RecentConversation()->empty());
    EXPECT_EQ(Hub()->RecentConversationBySessionMark("0:" + uid), nullptr);
    // Pumped rather than checked once, since the request may reach the service later than the
    // local answer.
    EXPECT_TRUE(Pump([&] { return Recorded("/session/delete"); }));
}

TEST_F(StoreChatdTest, ARoomConversationIsPulledFromTheServiceGroup) {
    chatd::ChatdGroupRequest request;
    request.type = "world";
    request.customId = "w1";
    request.title = "World";
    // Creates the group in the state of the service, with the logged-in user as its creator, so
    // the client learns of it through the pull alone.
    auto [outcome, group] = chatd->social().groups().Create(self->uid, "s1", request);
    ASSERT_TRUE(group.has_value());
    std::vector<Answer> answers;
    // The pull takes its callback directly, so there is no ticket and the answers go into a plain
    // vector.
    Hub()->RecentConversationPullChatRoom(
        group->groupId,
        [&](CsdkChatCode code, std::shared_ptr<CsdkChatConversation> c, std::string text) {
            answers.push_back({code, std::move(c), std::move(text)});
        },
        nullptr);
    ASSERT_TRUE(Pump([&] { return !answers.empty(); }));
    Settle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].code, CsdkChatCode::CODE_SUCCEED) << answers[0].text;
    ASSERT_NE(answers[0].conversation, nullptr);
    ASSERT_NE(answers[0].conversation->ChatRoomStruct(), nullptr);
    EXPECT_EQ(answers[0].conversation->ChatRoomStruct()->RoomId(), group->groupId);
    // The room is keyed by the group id the service assigned, not by the custom id "w1".
    EXPECT_EQ(answers[0].conversation->SessionMark(), "1:" + group->groupId);
}
