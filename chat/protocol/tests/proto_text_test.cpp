/*
 * Checks the JSON text that ProtoText makes of protobuf messages: secret values are masked,
 * defaults are left out and declared names are kept. Secret fields are filled with values
 * containing the word SECRET, so a single search of the output shows whether one got through. Each
 * such test also looks for the mask, because output that simply dropped the field would pass the
 * first search.
 */
#include <gtest/gtest.h>

#include "api/logtracer/client/v1/tracer.pb.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/relationship/model/relationship_model.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "client/v3beta/dto/auth/auth_dto.pb.h"

namespace {

using vorn::chat::ProtoText;
namespace v2 = zezedu::client::v2::dto;

TEST(ProtoText, LoginRequestShowsNoSecret) {
    v2::auth::RoleLoginRequest request;
    request.mutable_base()->set_productid("p1");
    request.set_roleid("r1");
    request.set_serverid("s1");
    auto* auth = request.mutable_auth();
    auth->set_customtoken("CUSTOM-SECRET");
    auth->set_sign("SIGN-SECRET");
    auth->set_nonce("n1");

    const std::string json = ProtoText::ToJson(request);
    EXPECT_EQ(json.find("SECRET"), std::string::npos) << json;
    EXPECT_NE(json.find("\"customToken\":\"***\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"sign\":\"***\""), std::string::npos) << json;
    // Ordinary fields must stay readable, so masking every value would fail here.
    EXPECT_NE(json.find("\"roleId\":\"r1\""), std::string::npos) << json;
    // The caller's message is untouched: it may still be sent.
    EXPECT_EQ(request.auth().customtoken(), "CUSTOM-SECRET");
}

TEST(ProtoText, SecretsAreMaskedAtAnyDepthAndInLists) {
    v2::AuthRequest socketLogin;
    socketLogin.set_productid("p1");
    socketLogin.set_token("TOKEN-SECRET");
    (*socketLogin.mutable_option())[0] = "gzip";

    v2::auth::AuthCodeLoginRequest codeLogin;
    codeLogin.set_authcode("CODE-SECRET");

    // The package holds no secret, so it stays out of the loop below and its whole text is
    // compared instead.
    v2::message::model::MessagePackage package;
    package.set_sessionid("0:u1");
    package.add_list()->set_content("hello");

    v2::auth::AuthResponse reply;
    reply.set_uid("u1");
    reply.set_token("TOKEN-SECRET");
    reply.mutable_user()->mutable_base()->set_roleid("r1");

    v2::message::model::Notify notify;
    notify.set_acttoken("ACT-SECRET");
    notify.mutable_user()->set_roleid("r1");

    const google::protobuf::Message* messages[] = {&socketLogin, &codeLogin, &reply, &notify};
    for (const auto* message : messages) {
        const std::string json = ProtoText::ToJson(*message);
        EXPECT_EQ(json.find("SECRET"), std::string::npos) << json;
        EXPECT_NE(json.find("***"), std::string::npos) << json;
    }
    // JSON object keys are strings, so the map's number key 0 is written as "0".
    EXPECT_NE(ProtoText::ToJson(socketLogin).find("\"option\":{\"0\":\"gzip\"}"),
              std::string::npos);
    EXPECT_EQ(ProtoText::ToJson(package),
              "{\"sessionId\":\"0:u1\",\"list\":[{\"content\":\"hello\"}]}");
}

// A map entry is judged by its key, just as a field is by its name: token and sign are masked
// while level is shown. The rule holds for a map of the request itself and for one inside its base
// record.
TEST(ProtoText, SecretKeysOfTextMapsAreMasked) {
    v2::auth::RoleLoginRequest request;
    (*request.mutable_extra())["token"] = "MAP-SECRET";
    (*request.mutable_extra())["level"] = "7";
    (*request.mutable_base()->mutable_fields())["sign"] = "MAP-SECRET";
    const std::string json = ProtoText::ToJson(request);
    EXPECT_EQ(json.find("SECRET"), std::string::npos) << json;
    EXPECT_NE(json.find("\"token\":\"***\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"level\":\"7\""), std::string::npos) << json;
    EXPECT_EQ(request.extra().at("token"), "MAP-SECRET");
}

TEST(ProtoText, DeclaredNamesAndDefaultsLeftOut) {
    logtracer::client::v1::LogReportRequest report;
    report.set_device_id("d");
    auto* item = report.add_items();
    item->set_timestamp(300);
    item->set_level(logtracer::client::v1::LEVEL_WARN);
    item->set_log_type("WARNING");
    // The timestamp is quoted, as protobuf's JSON form writes 64-bit integers as strings. The
    // level appears by its enum name, and device_id keeps its underscore instead of turning into
    // deviceId.
    EXPECT_EQ(ProtoText::ToJson(report),
              "{\"device_id\":\"d\",\"items\":[{\"timestamp\":\"300\",\"level\":\"LEVEL_WARN\","
              "\"log_type\":\"WARNING\"}]}");

    // An empty secret is a default and stays out; an empty sub-record still shows.
    v2::auth::AuthResponse reply;
    // This call alone makes the sub-record present, although nothing in it is set.
    reply.mutable_user();
    EXPECT_EQ(ProtoText::ToJson(reply), "{\"user\":{}}");
}

TEST(ProtoText, SecretNameTable) {
    for (const char* name : {"token", "authCode", "customToken", "sign", "actToken", "apiToken"}) {
        EXPECT_TRUE(ProtoText::IsSecretField(name)) << name;
    }
    // Names must match exactly, including case: Token differs by its capital, and tokens and
    // signature merely begin with a listed name.
    for (const char* name : {"Token", "tokens", "uid", "signature", ""}) {
        EXPECT_FALSE(ProtoText::IsSecretField(name)) << name;
    }
}

}  // namespace
