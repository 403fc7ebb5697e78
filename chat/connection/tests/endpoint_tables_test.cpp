/*
 * Checks how the endpoint tables turn a server address into full URLs, and how the connection
 * configuration holds its table, token and pass flag. Each table puts its own base path between
 * the address and the endpoint, while the log report URL is built from a process-wide setting
 * instead of the address. A test that changes that setting has to reset it.
 */
#include <gtest/gtest.h>

#include <set>

#include "chat/connection/api/CsdkChatHttpPbApi.h"
#include "chat/connection/api/CsdkChatHttpPbApiV3.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/config/CsdkChatConnSettings.h"

namespace vorn::chat {
namespace {

TEST(EndpointTablesTest, UrlsJoinTheAddressTheBaseAndThePath) {
    const std::string a = "https://chat.example.invalid:8443/gw";
    CsdkChatHttpPbApi v2(a);
    EXPECT_EQ(v2.SysConfig(), a + "/spi/v2/sys/config");
    EXPECT_EQ(v2.ListChannels(), a + "/spi/v2/product/channels");
    EXPECT_EQ(v2.CheckAuthCode(), a + "/spi/v2/auth/login/code");
    EXPECT_EQ(v2.Group_GroupList(), a + "/spi/v2/user/group/list");
    // This URL has /ext in front of the usual base, so it cannot be among Entries(), whose members
    // must all start with the plain base.
    EXPECT_EQ(v2.RequestOutAuthCODE(), a + "/ext/spi/v2/auth/login/role");
    // Equal addresses show that the getter returns a reference to a stored string and does not
    // build a new one per call.
    EXPECT_EQ(&v2.SysConfig(), &v2.SysConfig());
    // A trailing slash is kept as given.
    EXPECT_EQ(CsdkChatHttpPbApi("http://h/").SysConfig(), "http://h//spi/v2/sys/config");

    CsdkChatHttpPbApiV3 v3(a);
    EXPECT_EQ(v3.MessageSessionSort(), a + "/spi/v3beta/message/session/sort");
    EXPECT_EQ(v3.InfoToRevokeApi(), a + "/spi/v3beta/message/revoke");
    EXPECT_EQ(v3.ChatroomAutoJoin(), a + "/spi/v3beta/chatroom/join/auto_create");

    // Every entry lies under its base, once.
    std::set<std::string> seen;
    for (const auto& [name, url] : v2.Entries()) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(url.rfind(a + "/spi/v2/", 0), 0u) << name;
        EXPECT_TRUE(seen.insert(url).second) << name;
    }
    // Adding or removing an endpoint means changing these counts.
    EXPECT_EQ(v2.Entries().size(), 55u);
    EXPECT_EQ(v3.Entries().size(), 23u);
}

TEST(EndpointTablesTest, TheLogReportAddressComesFromTheLogTracerSetting) {
    CsdkChatConnSettings::SetLogTracerHost("https://logs.invalid");
    CsdkChatHttpPbApi one("http://a");
    CsdkChatHttpPbApi other("http://b:1/x");
    EXPECT_EQ(one.ReportLogToServer(), "https://logs.invalid/logtracer/api/client/v1/log/report");
    // The two tables have different addresses, yet the log URL is the same for both.
    EXPECT_EQ(other.ReportLogToServer(), one.ReportLogToServer());
    CsdkChatConnSettings::ResetToDefaults();
}

TEST(EndpointTablesTest, ConfigurationTokenAndPassFlag) {
    CsdkChatConnInitConfig config("http://a", "p", "k");
    // A configuration built this way has no HttpApi; only the table from httpPbApi() is there to
    // use.
    EXPECT_EQ(config.HttpApi(), nullptr);
    EXPECT_EQ(config.httpPbApi().SysConfig(), "http://a/spi/v2/sys/config");
    EXPECT_EQ(config.Token(), "");
    config.RefreshToken("t");
    config.PassAuth();
    EXPECT_EQ(config.Token(), "t");
    EXPECT_TRUE(config.IsPassAuth());
    // ClearToken also takes back the pass flag, so the token and the flag fall together.
    config.ClearToken();
    EXPECT_EQ(config.Token(), "");
    EXPECT_FALSE(config.IsPassAuth());
}

}  // namespace
}  // namespace vorn::chat
