// The group manager's socket requests over the connection service's own realtime link to
// chatd: the link signs in as the authentication manager's role, each room-join reply confirms
// its own room, and a group another user put the role into is entered through the group
// manager.
#include <gtest/gtest.h>

#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/socket/CsdkSocketModelHost.h"
#include "chat/connection/tests/ManagerFixture.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/foundation/entities/CsdkChatNotifyType.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "client/v2/dto/message/model/message_model.pb.h"

namespace vorn::chat {
namespace {

using testing::Answers;

// The frames of one op chatd received.
size_t Frames(const chatd::RealtimeStats& stats, int32_t op) {
    auto found = stats.framesByOp.find(op);
    return found == stats.framesByOp.end() ? 0 : found->second;
}

struct GroupRealtimeTest : testing::ManagerFixture {
    test::RealtimeEvents events;

    void TearDown() override {
        Service()->ConnectMrg()->DisConnectRealtime();
        CsdkSocketModelHost::SetCurrent(nullptr);
        ManagerFixture::TearDown();
    }

    // Signs the role in over HTTP and opens the service's realtime link with that login.
    std::string Connect() {
        SignIn();
        Service()->ConnectMrg()->Connect();
        EXPECT_TRUE(events.WaitCount("conn 2000 0 pass auth", 1));
        return Auth().Uid();
    }
};

TEST_F(GroupRealtimeTest, EachJoinReplyConfirmsItsOwnRoom) {
    const std::string uid = Connect();
    auto groups = managers->csdkChatGroupMrg;
    Answers<CsdkChatCode, std::string, std::string> joins;
    auto record = joins.Callback();
    // The data layer hands every join reply back to the manager.
    Delegate<CsdkChatCode, std::string, std::string> onJoin(
        [groups, record](CsdkChatCode code, const std::string& msg, const std::string& roomId) {
            groups->OnRoomIntoBack(code, roomId, msg);
            record(code, msg, roomId);
        });
    VCEventCenter::Instance()->AddHandle(VCEventKeys::RT_RoomJoin, onJoin);
    groups->RoomInto("room-1");
    groups->RoomInto("room-2");
    EXPECT_EQ(groups->PendingRoomJoins().size(), 2u);
    const bool answered = Pump([&] { return joins.Count() >= 2; });
    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::RT_RoomJoin, onJoin);
    ASSERT_TRUE(answered);
    for (const auto& join : joins.All())
        EXPECT_EQ(std::get<0>(join.values), CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(groups->PendingRoomJoins().empty());
    EXPECT_EQ(chatd->realtime()->Stats().roomsByUid.at(uid),
              (std::vector<std::string>{"room-1", "room-2"}));
}

TEST_F(GroupRealtimeTest, AGroupAnotherUserJoinedTheRoleIntoIsEnteredOnce) {
    const std::string uid = Connect();
    zezedu::client::v2::dto::message::model::Notify joined;
    joined.set_notifytype(static_cast<int32_t>(CsdkChatNotifyType::NOTIFY_GROUP_JOINED));
    joined.mutable_group()->set_customid("c1");
    joined.mutable_group()->set_type("2");
    joined.mutable_group()->set_title("team");
    // The role's own group first: it is not entered; then one of another owner.
    joined.mutable_group()->set_owner(kRole);
    chatd->realtime()->Push(uid, 1000, joined);
    joined.mutable_group()->set_owner("r7");
    chatd->realtime()->Push(uid, 1000, joined);
    ASSERT_TRUE(chatd->realtime()->WaitFor(
        [](const chatd::RealtimeStats& s) { return Frames(s, 32) >= 1; }));
    // A heartbeat sent now reaches chatd after any enter the notices caused.
    const size_t pings = Frames(chatd->realtime()->Stats(), 2);
    Service()->ConnectMrg()->SendPing(99);
    ASSERT_TRUE(chatd->realtime()->WaitFor(
        [pings](const chatd::RealtimeStats& s) { return Frames(s, 2) > pings; }));
    EXPECT_EQ(Frames(chatd->realtime()->Stats(), 32), 1u);
}

}  // namespace
}  // namespace vorn::chat
