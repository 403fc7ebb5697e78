/*
 * Checks three helpers that sit between the app and its protobuf messages: the mapping of log
 * levels, the stamping and opening of HTTP envelopes, and the lookup from socket op to message
 * type. Each test builds its input in memory, calls the static helper directly and compares
 * numbers, type names or hex text of the serialized bytes. A request is stamped before it is
 * serialized, and a reply is decoded from the data inside its envelope. The tests share no state
 * and can run in any order.
 */
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "api/logtracer/client/v1/tracer.pb.h"
#include "chat/protocol/envelope/ApiEnvelope.h"
#include "chat/protocol/log/LogReportLevel.h"
#include "chat/protocol/socket/SocketBodies.h"
#include "chat/protocol/tests/WireHex.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/operation.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "client/v3beta/dto/product/product_dto.pb.h"
#include "client/v3beta/dto/shared/api.pb.h"

namespace {

using vorn::chat::ApiEnvelope;
using vorn::chat::LogReportLevel;
using vorn::chat::SocketBodies;
using vorn::chat::test::FromHex;
using vorn::chat::test::ToHex;
namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;
namespace lt = logtracer::client::v1;

// Levels without a mapping of their own, such as 5 and -1, fall back to debug, the same target as
// kTrack; kAll is reported as info.
TEST(LogReportLevel, MapsTheLogStoreLevels) {
    const struct {
        int sdk;
        lt::LogLevel level;
    } rows[] = {
        {LogReportLevel::kInfo, lt::LEVEL_INFO},
        {LogReportLevel::kWarning, lt::LEVEL_WARN},
        {LogReportLevel::kError, lt::LEVEL_ERROR},
        {LogReportLevel::kTrack, lt::LEVEL_DEBUG},
        {LogReportLevel::kAll, lt::LEVEL_INFO},
        {5, lt::LEVEL_DEBUG},
        {-1, lt::LEVEL_DEBUG},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LogReportLevel::FromSdkLevel(row.sdk), row.level) << row.sdk;
    }
}

TEST(ApiEnvelope, StampsTheBaseOfItsGenerationOnly) {
    v2::APIRequest v2Envelope;
    v2Envelope.set_productid("p1");
    v2Envelope.set_serverid("7");
    v3::shared::APIRequest v3Envelope;
    v3Envelope.set_productid("p1");

    v2::auth::RoleLoginRequest login;
    // This value shows two things: a mismatched envelope leaves the caller's base alone, and a
    // matching one replaces it whole instead of merging into it.
    login.mutable_base()->set_imei("caller's own");
    login.set_roleid("r1");
    EXPECT_FALSE(ApiEnvelope::StampBase(login, v3Envelope));
    EXPECT_EQ(login.base().imei(), "caller's own");
    EXPECT_TRUE(ApiEnvelope::StampBase(login, v2Envelope));
    // 0A 07 opens a seven-byte base holding "p1" and "7", then 12 02 72 31 is the role id "r1".
    // The imei is gone from the bytes.
    EXPECT_EQ(ToHex(login.SerializeAsString()), "0A 07 0A 02 70 31 12 01 37 12 02 72 31");

    v3::product::ProductConfigRequest v3Request;
    EXPECT_FALSE(ApiEnvelope::StampBase(v3Request, v2Envelope));
    EXPECT_TRUE(ApiEnvelope::StampBase(v3Request, v3Envelope));
    EXPECT_EQ(ToHex(v3Request.SerializeAsString()), "0A 04 0A 02 70 31");

    // No envelope on the log upload, nor on socket bodies.
    lt::LogReportRequest report;
    // Here field 1 is a plain text, so the helper has to look at the type of the field and not
    // just at its number; otherwise it would overwrite the device id.
    report.set_device_id("d");
    v2::AuthRequest socketLogin;
    EXPECT_FALSE(ApiEnvelope::StampBase(report, v2Envelope));
    EXPECT_FALSE(ApiEnvelope::StampBase(socketLogin, v2Envelope));
    EXPECT_EQ(ToHex(report.SerializeAsString()), "0A 01 64");
}

TEST(ApiEnvelope, DecodesDataOnlyOnSuccess) {
    v2::HeartbeatResponse beat;
    beat.set_time(1700000000000);
    const struct {
        const char* name;
        int32_t code;
        std::string data;
        bool decoded;
        int64_t time;
    } rows[] = {
        {"success", 2000, beat.SerializeAsString(), true, 1700000000000},
        {"success without data", 2000, "", true, 0},
        {"failure keeps no reply", 2001, beat.SerializeAsString(), false, 0},
        {"no code", 0, beat.SerializeAsString(), false, 0},
        {"negative code", -1, "", false, 0},
        {"success with broken data", 2000, FromHex("08 80"), false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        v2::APIResult result;
        result.set_code(row.code);
        result.set_data(row.data);
        v2::HeartbeatResponse reply;
        // The 99 stands for a reply object that is being reused. No row expects it back, so
        // DecodeData clears the reply on failure too, including "08 80", a varint cut off after
        // its continuation byte.
        reply.set_time(99);
        EXPECT_EQ(ApiEnvelope::DecodeData(result, reply), row.decoded);
        EXPECT_EQ(reply.time(), row.time);
    }
}

TEST(SocketBodies, OpsToTheirMessages) {
    using Op = v2::Proto;
    const struct {
        int op;
        const char* request;
        const char* reply;
    } requests[] = {
        {Op::OpHeartbeat, "zezedu.client.v2.dto.HeartbeatRequest",
         "zezedu.client.v2.dto.HeartbeatResponse"},
        {Op::OpAuth, "zezedu.client.v2.dto.AuthRequest", "zezedu.client.v2.dto.AuthResponse"},
        {Op::OpJoinRoom, "zezedu.client.v2.dto.RoomJoinRequest",
         "zezedu.client.v2.dto.RoomJoinResponse"},
        {Op::OpQuitRoom, "zezedu.client.v2.dto.RoomQuitRequest",
         "zezedu.client.v2.dto.RoomQuiteResponse"},
    };
    for (const auto& row : requests) {
        // ASSERT stops the test here, because the next line dereferences the descriptor.
        ASSERT_NE(SocketBodies::RequestBody(row.op), nullptr) << row.op;
        EXPECT_EQ(SocketBodies::RequestBody(row.op)->full_name(), row.request);
        const int replyOp = SocketBodies::ReplyOp(row.op);
        ASSERT_NE(SocketBodies::ReplyData(replyOp), nullptr) << replyOp;
        EXPECT_EQ(SocketBodies::ReplyData(replyOp)->full_name(), row.reply);
        // Request and reply ops are separate numbers: asking for reply data with a request op
        // gives null, so callers go through ReplyOp first.
        EXPECT_EQ(SocketBodies::ReplyData(row.op), nullptr);
    }
    const struct {
        int op;
        const char* body;
    } pushes[] = {
        {1000, "zezedu.client.v2.dto.message.model.Notify"},
        {1002, "zezedu.client.v2.dto.Command"},
        {1003, "zezedu.client.v2.dto.message.model.MessageRemind"},
        {1005, "zezedu.client.v2.dto.message.model.MessagePackage"},
    };
    for (const auto& row : pushes) {
        ASSERT_NE(SocketBodies::PushBody(row.op), nullptr) << row.op;
        EXPECT_EQ(SocketBodies::PushBody(row.op)->full_name(), row.body);
    }
    // Ops whose bodies are JSON or text, and unknown ops.
    for (int op : {0, 4, 9, 22, 30, 999, 1001, 1004, -1}) {
        // Null is the normal answer for an op without a protobuf body, and callers have to test
        // for it before use.
        EXPECT_EQ(SocketBodies::RequestBody(op), nullptr) << op;
        EXPECT_EQ(SocketBodies::PushBody(op), nullptr) << op;
    }
}

}  // namespace
