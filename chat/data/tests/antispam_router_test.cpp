#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/relationship/CsdkRelationshipDataService.h"
#include "chat/data/tests/DataFixture.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDp.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
namespace rs = zezedu::client::v2::dto::relationship;
using Reason = RelationChangedReason;
using ProfileList = CsdkRelationshipDp::ProfileList;

void AnswerBlocked(FakeConnection& connection, size_t index, Code code,
                   const std::vector<std::string>& uids) {
    auto post = connection.Posts("LoadBlockFriendsByCall").at(index);
    auto reply = std::make_shared<rs::RSBlockedListResponse>();
    for (const auto& uid : uids) {
        auto* user = reply->add_list();
        if (uid.empty()) continue;  // an entry without a base record
        user->mutable_base()->set_uid(uid);
        user->mutable_base()->set_roleid("r" + uid);
        user->mutable_base()->set_serverid("9");
    }
    post.Callback<ICsdkDataConnection::BlockedListCall>()(
        code, "", code == Code::CODE_SUCCEED ? reply : nullptr,
        std::make_shared<rs::RSBlockedListRequest>(), post.extra);
}

struct AntispamTest : DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        Start();
    }
    void TearDown() override {
        CsdkAntispamDataService::Instance()->Dispose();
        DataFixture::TearDown();
    }
    static std::shared_ptr<CsdkAntispamDataService> Filter() {
        return CsdkAntispamDataService::Instance();
    }
};

TEST_F(AntispamTest, LoadsSwapWholeAndBlockEventsFollowTheRelationshipManager) {
    auto filter = Filter();
    EXPECT_FALSE(filter->ShieldCheckByUidIsNotEmpty());
    filter->AsyncMsgShieldFromRemote();
    auto request = connection->Posts("LoadBlockFriendsByCall").at(0).Request<CsdkChatFriendArgs>();
    EXPECT_EQ(request.productId, "p1");
    EXPECT_EQ(request.serverId, "9");
    AnswerBlocked(*connection, 0, Code::CODE_SUCCEED, {"a", "", "b"});
    EXPECT_TRUE(filter->ShieldCheckByUid("a"));
    EXPECT_TRUE(filter->ShieldCheckByUid("b"));
    EXPECT_EQ(filter->Count(), 2);  // the unreadable entry is skipped

    // A failed load keeps the set; an empty one empties it.
    filter->AsyncMsgShieldFromRemote();
    AnswerBlocked(*connection, 1, Code::CODE_SYSTEM_ERROR, {});
    EXPECT_EQ(filter->Count(), 2);
    filter->AsyncMsgShieldFromRemote();
    AnswerBlocked(*connection, 2, Code::CODE_SUCCEED, {});
    EXPECT_FALSE(filter->ShieldCheckByUidIsNotEmpty());

    auto bus = VCEventCenter::Instance();
    bus->Send(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, Code::CODE_SUCCEED, std::string(),
              std::string("c"), std::string());
    EXPECT_TRUE(filter->ShieldCheckByUid("c"));
    bus->Send(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, Code::CODE_FAIL, std::string(),
              std::string(), std::string("c"));
    EXPECT_TRUE(filter->ShieldCheckByUid("c"));
    bus->Send(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, Code::CODE_SUCCEED, std::string(),
              std::string(), std::string("c"));
    EXPECT_FALSE(filter->ShieldCheckByUid("c"));

    // Every blocked user is kept, however many.
    for (int i = 0; i < 1500; ++i) filter->ShieldMsgAddByUid("u" + std::to_string(i));
    EXPECT_TRUE(filter->ShieldCheckByUid("u0"));
    EXPECT_EQ(filter->Count(), 1500);

    // After Dispose the event reaches no filter; the next one starts empty.
    filter->Dispose();
    bus->Send(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, Code::CODE_SUCCEED, std::string(),
              std::string("d"), std::string());
    EXPECT_FALSE(Filter()->ShieldCheckByUidIsNotEmpty());
}

struct RouterTest : DataFixture {
    struct Refresh {
        Code code;
        std::string msg;
        Reason reason;
        ProfileList list;
    };
    std::vector<Refresh> refreshes;
    std::vector<Code> connects;
    CsdkRelationshipDp::UserConnectEventHandlerDelegate onConnect;  // kept by the slot past Clean
    std::vector<std::shared_ptr<CsdkChatUserProfile>> applicants;

    void SetUp() override {
        DataFixture::SetUp();
        Start();
        CsdkRelationshipDp::FriendRefreshDelegateAdd(
            [this](const Code& code, const std::string& msg, const Reason& reason,
                   const ProfileList& list) {
                refreshes.push_back({code, msg, reason, list});
            });
        onConnect = [this](const Code& code, const std::string&, const UserConnectStatus&,
                           const std::shared_ptr<CsdkUserConnectStatusData>&) {
            connects.push_back(code);
        };
        CsdkRelationshipDp::UserConnectHandlerAdd(onConnect);
        CsdkRelationshipDp::FriendNewHandlerAdd(
            [this](const Code&, const std::string&, const std::shared_ptr<CsdkChatUserProfile>& p) {
                applicants.push_back(p);
            });
    }
    void TearDown() override {
        CsdkRelationshipDp::UserConnectHandlerRemove(onConnect);
        CsdkRelationshipDataService::Instance()->Dispose();
        CsdkRelationshipDp::CleanDelegate();
        CsdkGroupDp::CleanDelegate();
        DataFixture::TearDown();
    }
    static std::shared_ptr<CsdkRelationshipDataService> Router() {
        return CsdkRelationshipDataService::Instance();
    }
    void SendRefresh(Code code) {
        VCEventCenter::Instance()->Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, std::string("m"),
                                        Reason::Blockd, ProfileList{});
    }
    void AnswerApplyList(size_t index, Code code, const std::vector<std::string>& tokens) {
        auto post = connection->Posts("FriendSelfApplyList").at(index);
        auto reply = std::make_shared<rs::RSFriendApplyListResponse>();
        for (const auto& token : tokens) {
            auto* item = reply->add_list();
            item->set_acttoken(token);
            item->mutable_applyuser()->mutable_base()->set_uid("u" + token);
            item->mutable_applyuser()->set_isonline(1);
        }
        post.Callback<ICsdkDataConnection::ApplyListCall>()(
            code, "list", code == Code::CODE_SUCCEED ? reply : nullptr,
            std::make_shared<rs::RSFriendApplyListRequest>(), {});
    }
};

TEST_F(RouterTest, StartsOnceAndRoutesNothingAfterDispose) {
    Router()->OnStart();
    Router()->OnStart();
    SendRefresh(Code::CODE_SYSTEM_ERROR);  // every code passes on
    Settle();
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].code, Code::CODE_SYSTEM_ERROR);
    Router()->Dispose();
    SendRefresh(Code::CODE_SUCCEED);
    Settle();
    EXPECT_EQ(refreshes.size(), 1u);
}

TEST_F(RouterTest, PresenceIsCheckedAgainstTheBlockedList) {
    Router()->OnStart();
    auto data = std::make_shared<CsdkUserConnectStatusData>();
    data->user = std::make_shared<UserBasesicData>();
    data->user->roleId = "rb";
    data->user->serverId = "9";
    auto bus = VCEventCenter::Instance();
    bus->Send(VCEventKeys::VTE_UserConnected, Code::CODE_SUCCEED, std::string(), data,
              UserConnectStatus::Online);
    AnswerBlocked(*connection, 0, Code::CODE_SUCCEED, {"b"});
    bus->Send(VCEventKeys::VTE_UserConnected, Code::CODE_SUCCEED, std::string(), data,
              UserConnectStatus::Online);
    AnswerBlocked(*connection, 1, Code::CODE_SUCCEED, {"other"});
    bus->Send(VCEventKeys::VTE_UserDisconnected, Code::CODE_FAIL, std::string(), data,
              UserConnectStatus::OffLine);
    Settle();
    EXPECT_EQ(connection->Posts("LoadBlockFriendsByCall").size(), 2u);
    EXPECT_EQ(connects, (std::vector<Code>{Code::CODE_SUCCEED}));
}

TEST_F(RouterTest, FriendEventsAreEnrichedOnTheWay) {
    Router()->OnStart();
    auto bus = VCEventCenter::Instance();
    auto added = std::make_shared<CsdkEventMsgData>();
    added->fromUser = std::make_shared<UserSimpleStruct>();
    added->fromUser->roleId = "right";
    added->fromUser->RoleID = "wrong";
    added->actToken = "tok";
    bus->Send(VCEventKeys::VTE_RSFriendAdd, Code::CODE_SUCCEED, std::string(), added);

    CsdkRelationshipDataService::RSFriendDeletedEvent deleted;
    deleted.mutable_fromuser()->set_uid("gone");
    bus->Send(VCEventKeys::VTE_RSFriendDeleted, Code::CODE_SUCCEED, std::string("del"), deleted);
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.back().uid, "gone");
    queries.back().callback(Code::CODE_FAIL, nullptr, "");
    Settle();
    ASSERT_EQ(applicants.size(), 1u);
    EXPECT_EQ(applicants[0]->roleId, "right");
    EXPECT_EQ(applicants[0]->actToken, "tok");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].reason, Reason::DeleteFriend);
    ASSERT_EQ(refreshes[0].list.size(), 1u);
    EXPECT_FALSE(refreshes[0].list[0]);
}

TEST_F(RouterTest, ADismissedGroupLosesItsConversationBeforeTheWatcherHears) {
    Router()->OnStart();
    Topic()->AddChatRoomByResp(CsdkChatConversationType::ChatRoom, Room("g1", "c1"), nullptr);
    bool liveWhenHeard = true;
    CsdkGroupDp::BindGroupDismissedSystemNotifyHandler(
        [&](const Code&, const std::string&, const std::shared_ptr<CsdkGroupDismissedEventData>&) {
            liveWhenHeard = Topic()->Edit(
                Topic()->ChatRoomBySessionId("1:g1"),
                [](const CsdkChatConversation& c) { return c.ConversationStatus == 0; });
        });
    auto data = std::make_shared<CsdkGroupDismissedEventData>();
    data->group = std::make_shared<GroupSimpleData>();
    data->group->groupId = "g1";
    data->group->customId = "c1";
    data->group->type = "world";
    VCEventCenter::Instance()->Send(VCEventKeys::VTE_GroupDismissed, Code::CODE_SUCCEED,
                                    std::string(), data);
    Settle();
    EXPECT_FALSE(liveWhenHeard);
}

TEST_F(RouterTest, AcceptAndRefuseAllAnswerOnce) {
    using Items = std::vector<std::shared_ptr<CsdkChatAcceptAllFriendApplyItem>>;
    struct Answer {
        Code code;
        std::string text;
        size_t items;
    };
    std::vector<Answer> answers;
    auto call = [&](const Code& code, const std::string& text, const Items& items) {
        answers.push_back({code, text, items.size()});
    };
    Router()->FriendAcceptAll(call);
    AnswerApplyList(0, Code::CODE_SUCCEED, {"t1", "t2"});
    auto agree = connection->Posts("OnAcceptAllFriendApply").at(0);
    EXPECT_EQ(agree.Request<std::vector<std::string>>(), (std::vector<std::string>{"t1", "t2"}));
    auto agreed = std::make_shared<rs::RSFriendApplyAgreeResponse>();
    agreed->add_list()->set_acttoken("t1");
    agreed->add_list()->set_acttoken("t2");
    agree.Callback<ICsdkDataConnection::AgreeAllCall>()(
        Code::CODE_SUCCEED, "", agreed, std::make_shared<rs::RSFriendApplyAgreeRequest>(), {});
    Settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, "Accept All Success");
    EXPECT_EQ(answers[0].items, 2u);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].reason, Reason::AcceptFriendApply);
    EXPECT_EQ(refreshes[0].list.size(), 2u);

    // A refuse refused by the server answers 2001; an accept the server's own code.
    Router()->FriendRefusedAll(call);
    AnswerApplyList(1, Code::CODE_SUCCEED, {});
    auto refuse = connection->Posts("OnRefusedAllFriendApply").at(0);
    EXPECT_TRUE(refuse.Request<std::vector<std::string>>().empty());
    refuse.Callback<ICsdkDataConnection::RefuseAllCall>()(
        Code::CODE_REQUEST_EXPIRED, "", nullptr,
        std::make_shared<rs::RSFriendApplyDisagreeRequest>(), {});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].code, Code::CODE_FAIL);
    EXPECT_EQ(answers[1].text, "拒绝全部好友申请失败");

    // Without the list: the fetch's code once, and no agree is sent.
    Router()->FriendAcceptAll(call);
    AnswerApplyList(2, Code::CODE_SYSTEM_ERROR, {});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].code, Code::CODE_SYSTEM_ERROR);
    EXPECT_EQ(answers[2].text, "同意好友申请失败");
    EXPECT_EQ(answers[2].items, 0u);
    EXPECT_EQ(connection->Posts("OnAcceptAllFriendApply").size(), 1u);
}

}  // namespace
}  // namespace vorn::chat::testing
