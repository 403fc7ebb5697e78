/*
 * Searches the captured log for secrets after traffic with debug logging switched on. The test
 * signs in through an auth code, makes one lookup without a fault and one with a status 500 fault,
 * starts a log upload and posts to a second address, so that success and error paths both write
 * their lines. The secrets are gathered only afterwards, from the replies and from the requests
 * the server recorded.
 */
#include <gtest/gtest.h>

#include "chat/connection/tests/ConnectionFixture.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

using testing::ConnectionFixture;
using testing::LogHelperScope;
namespace v2 = zezedu::client::v2::dto;

struct SecretsTest : ConnectionFixture {};

TEST_F(SecretsTest, KeysTokensSignaturesAndAuthCodesReachNoLogLine) {
    engine::LogCapture log;
    LogHelperScope logging;
    Service()->SetDebug(true);
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    Config()->SetIsSendDebug(true);

    v2::auth::RoleLoginRequest code;
    code.set_roleid("r1");
    code.set_serverid("s1");
    auto authCode = Call<v2::auth::AuthResponse>(Config()->httpPbApi().RequestOutAuthCODE(), code);
    ASSERT_EQ(authCode.code, CsdkChatCode::CODE_SUCCEED);
    v2::auth::AuthCodeLoginRequest byCode;
    byCode.set_authcode(authCode.resp->token());
    auto login = Call<v2::auth::AuthResponse>(Config()->httpPbApi().CheckAuthCode(), byCode);
    ASSERT_EQ(login.code, CsdkChatCode::CODE_SUCCEED);
    Config()->RefreshToken(login.resp->token());
    Call<v2::user::UserFindResponse>(Config()->httpPbApi().User_FindUserById(),
                                     v2::user::UserFindRequest());
    // A failing exchange writes its error lines too.
    chatd->http().SetFault("/spi/v2/user/find", {chatd::ChatdFault::Kind::Status500});
    Call<v2::user::UserFindResponse>(Config()->httpPbApi().User_FindUserById(),
                                     v2::user::UserFindRequest());
    bool uploaded = false;
    Service()->LogReportRequestData({}, [&](CsdkChatCode, std::string) { uploaded = true; });
    testing::Received<CsdkChatCode> json;
    Api()->ApiPostAsync<CsdkObject>(
        "http://127.0.0.1:1/api", "",
        [&](CsdkChatCode c, std::string, auto, auto, std::any) { json.Add(c); }, {});
    // Both callbacks must have run before the log is read, or the lines of these two exchanges
    // could be missing from the search.
    ASSERT_TRUE(Pump([&] { return uploaded && json.Count() > 0; }));

    std::vector<std::string> secrets = {Product().key, CsdkChatConnSettings::LogUploadSignKey(),
                                        authCode.resp->token(), login.resp->token()};
    // Signatures are taken from the recorded requests; the count check keeps at() from throwing on
    // a request without the header.
    for (const auto& request : chatd->http().Requests())
        if (request.headers.count("sign")) secrets.push_back(request.headers.at("sign"));
    // An empty capture would let the loops below pass without comparing anything.
    ASSERT_GT(log.Lines().size(), 20u);
    for (const auto& line : log.Lines())
        for (const auto& secret : secrets)
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

}  // namespace
}  // namespace vorn::chat
