// The realtime connection wired into the connection service, against the development
// service: the init reply makes the ticker on the main thread, the service's connect manager
// reads the realtime node, token and product id through the service, and disposal removes the
// ticker again.
#include <gtest/gtest.h>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/tests/ConnectionFixture.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/connection/timer/CsdkConnTicker.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

struct RealtimeServiceTest : chat::testing::ConnectionFixture {};

}  // namespace

TEST_F(RealtimeServiceTest, TheServiceConnectsWithItsConfigurationAndOwnsTheTicker) {
    auto connect = Service()->ConnectMrg();
    ASSERT_NE(connect, nullptr);
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    auto wrapper = Service()->Managers()->csdkChatConnTickWrapper;
    ASSERT_NE(wrapper, nullptr);
    ASSERT_TRUE(Pump([&] { return wrapper->Ticker() != nullptr; }));
    EXPECT_NE(engine.Find("CsdkConnTicker"), nullptr);

    chatd::ChatdRoleLogin role;
    role.serverId = "s1";
    role.roleId = "r1";
    const auto [user, login] = chatd->state().LoginRole(role);
    Config()->RefreshToken(login.token);
    test::RealtimeEvents events;
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn 2000 0 pass auth", 1));
    EXPECT_TRUE(Config()->IsPassAuth());
    // Frames dispatched on the link count for the service's pressure watch.
    chatd->realtime()->Push(user.uid, 1003,
                            zezedu::client::v2::dto::message::model::MessageRemind());
    ASSERT_TRUE(Pump([&] { return wrapper->Ticker()->Pressure() != 0; }));

    connect->DisConnectRealtime();
    EXPECT_FALSE(Config()->IsPassAuth());
    CsdkSocketModelHost::SetCurrent(nullptr);
    Service()->Dispose();
    engine.RunFrames(2);
    EXPECT_EQ(wrapper->Ticker(), nullptr);
}
