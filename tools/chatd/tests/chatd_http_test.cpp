#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>

#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "tools/chatd/Chatd.h"
#include "tools/chatd/tests/RealtimeTestClient.h"

namespace vorn::chatd {
namespace {

namespace v2 = zezedu::client::v2::dto;

std::string Md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Requests made by hand, so each check of the service can be broken alone.
struct ChatdHttpTest : ::testing::Test {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    Chatd chatd{Options(clock)};
    int nonce = 0;

    static ChatdOptions Options(std::shared_ptr<engine::ManualClock> clock) {
        ChatdOptions options;
        options.clock = std::move(clock);
        return options;
    }
    void SetUp() override { ASSERT_TRUE(chatd.Start().ok()); }

    struct Sent {
        std::string productId = "10001";
        std::string timestamp;
        std::string nonce;
        std::string key = "VornDevKey012345";
        std::string token;
        std::string body;
    };
    Sent Signed(const google::protobuf::Message& request) {
        Sent sent;
        sent.timestamp = std::to_string(clock->UtcNowMs());
        sent.nonce = "nonce-" + std::to_string(++nonce);
        sent.body = request.SerializeAsString();
        return sent;
    }
    v2::APIResult Post(const std::string& path, const Sent& sent) {
        httplib::Client client("127.0.0.1", chatd.http().port());
        httplib::Headers headers;
        auto add = [&](const char* name, const std::string& value) {
            if (!value.empty()) headers.emplace(name, value);
        };
        add("ProductId", sent.productId);
        add("Timestamp", sent.timestamp);
        add("Nonce", sent.nonce);
        add("Sign", Md5("nonce=" + sent.nonce + "&productId=" + sent.productId +
                        "&timestamp=" + sent.timestamp + "&" + sent.key));
        add("apiToken", sent.token);
        auto res = client.Post(path.c_str(), headers, sent.body, "application/x-protobuf");
        v2::APIResult result;
        if (res) result.ParseFromString(res->body);
        return result;
    }
    static v2::product::ProductConfigRequest Config(const std::string& productId = "10001") {
        v2::product::ProductConfigRequest request;
        request.mutable_base()->set_productid(productId);
        return request;
    }
};

TEST_F(ChatdHttpTest, RefusesWhatAServerMust) {
    const std::string sysConfig = "/spi/v2/sys/config";
    struct Case {
        const char* what;
        std::function<void(Sent&)> breakIt;
        int code;
        std::string msg;
    };
    const Case cases[] = {
        {"no product id", [](Sent& s) { s.productId.clear(); }, 2002,
         "header ProductId is missing"},
        {"no nonce", [](Sent& s) { s.nonce.clear(); }, 2002, "header Nonce is missing"},
        {"seconds", [](Sent& s) { s.timestamp.resize(10); }, 2002,
         "Timestamp is not 13 digits of milliseconds"},
        {"stale", [&](Sent& s) { s.timestamp = std::to_string(clock->UtcNowMs() - 301000); }, 2005,
         "Timestamp is too far from the service's clock"},
        {"wrong key", [](Sent& s) { s.key = "VornDevKey012346"; }, 2003, "Sign does not match"},
        {"replayed nonce", [](Sent& s) { s.nonce = "nonce-1"; }, 2003, "Nonce was used already"},
        {"not the path's type", [](Sent& s) { s.body = "\xff\xff"; }, 2002,
         "body is not a zezedu.client.v2.dto.product.ProductConfigRequest"},
        {"no envelope", [](Sent& s) { s.body.clear(); }, 2002, "the envelope base is missing"},
        {"another product's envelope",
         [](Sent& s) { s.body = Config("20002").SerializeAsString(); }, 2002,
         "the envelope base names another product"},
    };
    ASSERT_EQ(Post(sysConfig, Signed(Config())).code(), 2000);  // uses nonce-1
    for (const auto& c : cases) {
        Sent sent = Signed(Config());
        c.breakIt(sent);
        auto result = Post(sysConfig, sent);
        EXPECT_EQ(result.code(), c.code) << c.what;
        EXPECT_EQ(result.msg(), c.msg) << c.what;
    }
}

TEST_F(ChatdHttpTest, PathsThatNeedALoginCheckTheToken) {
    v2::user::UserFindRequest find;
    find.mutable_base()->set_productid("10001");
    EXPECT_EQ(Post("/spi/v2/user/find", Signed(find)).code(), 2007);
    auto [user, login] = chatd.state().LoginRole({"s1", "r1", "Ann", "", 1, {}});
    find.set_uid(user.uid);
    Sent sent = Signed(find);
    sent.token = login.token;
    EXPECT_EQ(Post("/spi/v2/user/find", sent).code(), 2000);
    chatd.state().RevokeToken(login.token);
    sent = Signed(find);
    sent.token = login.token;
    EXPECT_EQ(Post("/spi/v2/user/find", sent).code(), 2008);
    EXPECT_EQ(chatd.state().FindLogin("10001", login.token), std::nullopt);
    EXPECT_FALSE(chatd.state().FindLogin(
        "20002", chatd.state().LoginRole({"s1", "r1", "", "", 0, {}}).second.token));
}

TEST_F(ChatdHttpTest, TheConfigurationNamesTheRealtimeSideWhichTakesTheHttpLoginsTokens) {
    auto config = Post("/spi/v2/sys/config", Signed(Config()));
    ASSERT_EQ(config.code(), 2000);
    v2::product::ProductConfigResponse product;
    ASSERT_TRUE(product.ParseFromString(config.data()));
    ASSERT_NE(chatd.realtime(), nullptr);
    EXPECT_EQ(product.node().address(), "127.0.0.1:" + std::to_string(chatd.realtime()->Port()));
    EXPECT_EQ(product.time(), clock->UtcNowMs());

    v2::auth::RoleLoginRequest login;
    login.mutable_base()->set_productid("10001");
    login.set_roleid("r1");
    login.set_serverid("s1");
    auto signedIn = Post("/spi/v2/auth/role/login", Signed(login));
    ASSERT_EQ(signedIn.code(), 2000);
    v2::auth::AuthResponse auth;
    ASSERT_TRUE(auth.ParseFromString(signedIn.data()));

    for (const auto& [token, code] :
         {std::pair{auth.token(), 2000}, {std::string("forged"), 2007}}) {
        test::RealtimeTestClient socket(chatd.realtime()->Port());
        v2::AuthRequest request;
        request.set_productid("10001");
        request.set_serverid("s1");
        request.set_token(token);
        socket.Send(7, 0, request.SerializeAsString());
        auto reply = socket.Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->op, 8);
        v2::APIResult result;
        ASSERT_TRUE(result.ParseFromString(reply->body));
        EXPECT_EQ(result.code(), code) << token;
        if (code != 2000) continue;
        v2::AuthResponse realtime;
        ASSERT_TRUE(realtime.ParseFromString(result.data()));
        EXPECT_EQ(realtime.uid(), auth.uid());
    }
}

}  // namespace
}  // namespace vorn::chatd
