// What readers must accept beyond the canonical form, fields a reader does not
// know, and the places where one generation reads the other's bytes.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chat/protocol/tests/WireHex.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/group/model/group_model.pb.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/operation.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "client/v2/dto/user/model/user_model.pb.h"
#include "client/v3beta/dto/auth/auth_dto.pb.h"
#include "client/v3beta/dto/group/model/group_model.pb.h"
#include "client/v3beta/dto/message/model/operation.pb.h"
#include "client/v3beta/dto/product/product_dto.pb.h"
#include "client/v3beta/dto/shared/api.pb.h"
#include "client/v3beta/dto/socket/packet.pb.h"
#include "client/v3beta/dto/socket/socket_dto.pb.h"
#include "client/v3beta/dto/user/model/user_model.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::util::MessageDifferencer;
using vorn::chat::test::FromHex;
using vorn::chat::test::ToHex;

namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;

// The list is pulled in as array elements. Each name has to match the path under which the
// generated code registered its file, or the pool lookup below returns null.
const char* const kSchemaFiles[] = {
#include "ProtoFileList.inc"
};

// Appends the type itself, then its nested types depth first, so one call per top-level message
// covers the whole tree. It only adds to the list and keeps what is already there.
void CollectMessages(const Descriptor* type, std::vector<const Descriptor*>& out) {
    // A map field is backed by a synthesized nested entry type. It is not a message of its own in
    // the schema, so it is left out together with anything below it.
    if (type->options().map_entry()) {
        return;
    }
    out.push_back(type);
    for (int i = 0; i < type->nested_type_count(); ++i) {
        CollectMessages(type->nested_type(i), out);
    }
}

// Every message of every schema file keeps what it does not know and writes it
// back unchanged after its own fields.
TEST(SchemaCompat, EveryMessageKeepsUnknownFields) {
    // The descriptors belong to the generated pool, which lives as long as the program; the vector
    // only borrows them.
    std::vector<const Descriptor*> types;
    for (const char* name : kSchemaFiles) {
        const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(name);
        ASSERT_NE(file, nullptr) << name;
        for (int i = 0; i < file->message_type_count(); ++i) {
            CollectMessages(file->message_type(i), types);
        }
    }
    // Guards against passing for nothing: with a short or empty list the loop below would have
    // little or nothing to check.
    ASSERT_GT(types.size(), 100u);
    // Field 1000 as a varint 5, then field 1001 as the text "x".
    const std::string unknown = FromHex("C0 3E 05 CA 3E 01 78");
    // C0 3E decodes to 8000, which is 1000 * 8 + 0, and CA 3E to 8010, which is 1001 * 8 + 2. The
    // test relies on no schema message using the numbers 1000 and 1001; a message that did would
    // read them as its own fields.
    for (const Descriptor* type : types) {
        SCOPED_TRACE(type->full_name());
        // The factory owns the prototype, so it must not be deleted; only the copy made by New()
        // is ours.
        const Message* prototype = MessageFactory::generated_factory()->GetPrototype(type);
        ASSERT_NE(prototype, nullptr);
        std::unique_ptr<Message> message(prototype->New());
        ASSERT_TRUE(message->ParseFromString(unknown));
        // No known field is set, so the output has to be exactly the unknown bytes in their
        // arrival order.
        EXPECT_EQ(ToHex(message->SerializeAsString()), ToHex(unknown));
    }
}

TEST(SchemaCompat, UnknownFieldsFollowTheKnownOnes) {
    const struct {
        const char* name;
        // Only the type of this instance matters. Default instances live for the whole program, so
        // a reference is enough, and the loop creates its own message through New().
        const Message& prototype;
        const char* in;
        const char* out;
    } rows[] = {
        // Number 8 is not a field of the notify.
        {"notify field 8", v2::message::model::Notify::default_instance(),
         "42 01 78 08 01 4A 06 0A 01 61 12 01 62", "08 01 4A 06 0A 01 61 12 01 62 42 01 78"},
        // Number 1 is not a field of the room counts.
        {"room counts field 1", v3::group::model::GroupStats::default_instance(),
         "08 07 10 05 18 02", "10 05 18 02 08 07"},
        {"group field 15", v2::group::model::Group::default_instance(), "78 01 0A 01 67",
         "0A 01 67 78 01"},
        {"empty record", v2::Empty::default_instance(), "0A 01 61", "0A 01 61"},
        {"heartbeat body", v2::HeartbeatRequest::default_instance(), "08 01", "08 01"},
        {"log report reply", v2::RoomQuiteResponse::default_instance(), "12 00", "12 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Message> message(row.prototype.New());
        // Known fields are written first in number order, then the unknown ones as they arrived.
        // For the room counts, 08 07 10 05 18 02 comes back as 10 05 18 02 08 07, so a relay
        // through an older schema may reorder bytes but does not drop them.
        ASSERT_TRUE(message->ParseFromString(FromHex(row.in)));
        // The expected text goes through FromHex and ToHex as well, so both sides are formatted
        // alike and only the bytes count.
        EXPECT_EQ(ToHex(message->SerializeAsString()), ToHex(FromHex(row.out)));
    }
}

// Forms a reader accepts besides the canonical one: map entries without key,
// repeated keys, unpacked numbers, fields out of order, any non-zero bool.
TEST(SchemaCompat, ReadersAcceptEveryValidForm) {
    {
        // Both inputs hold one entry of field 4. The first has only the value, 12 04 "gzip"; the
        // second also spells out key 0 as 08 00. A missing key reads as the default 0, which is
        // Compress, so the two messages are equal.
        v2::AuthRequest a, b;
        ASSERT_TRUE(a.ParseFromString(FromHex("22 06 12 04 67 7A 69 70")));
        ASSERT_TRUE(b.ParseFromString(FromHex("22 08 08 00 12 04 67 7A 69 70")));
        EXPECT_EQ(a.option().at(v2::AuthRequest::Compress), "gzip");
        EXPECT_TRUE(MessageDifferencer::Equals(a, b));
        // Neither entry has a key, so both land on key 0 and the later value "b" replaces "a"
        // instead of adding a second entry.
        v2::AuthRequest repeated;
        ASSERT_TRUE(repeated.ParseFromString(FromHex("22 03 12 01 61 22 03 12 01 62")));
        EXPECT_EQ(repeated.option().size(), 1u);
        EXPECT_EQ(repeated.option().at(0), "b");
    }
    {
        // Three entries of field 9 arrive: "k" with "1", "k" again with "2", and one with no key.
        // The last value wins for "k", and the missing key becomes the empty text.
        v2::APIRequest request;
        ASSERT_TRUE(request.ParseFromString(
            FromHex("4A 06 0A 01 6B 12 01 31 4A 06 0A 01 6B 12 01 32 4A 03 12 01 76")));
        EXPECT_EQ(request.fields().at("k"), "2");
        EXPECT_EQ(request.fields().at(""), "v");
    }
    {
        // The same doubles 1.0 and 2.0 in two forms: tag 1A with one 16-byte block, and tag 19
        // repeated before each eight-byte number. Both tags are field 3 and differ only in wire
        // type.
        v2::user::model::UserProfile packed, unpacked;
        ASSERT_TRUE(packed.ParseFromString(
            FromHex("1A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 40")));
        ASSERT_TRUE(unpacked.ParseFromString(
            FromHex("19 00 00 00 00 00 00 F0 3F 19 00 00 00 00 00 00 00 40")));
        EXPECT_TRUE(MessageDifferencer::Equals(packed, unpacked));
        // One field may even mix the forms: an unpacked 3.0 followed by a packed block with 1.0.
        // The values are appended in arrival order, not sorted or replaced.
        v2::user::model::UserProfile mixed;
        ASSERT_TRUE(mixed.ParseFromString(
            FromHex("19 00 00 00 00 00 00 08 40 1A 08 00 00 00 00 00 00 F0 3F")));
        ASSERT_EQ(mixed.location_size(), 2);
        EXPECT_EQ(mixed.location(0), 3.0);
        EXPECT_EQ(mixed.location(1), 1.0);
    }
    {
        // The fields arrive as 3, 2, 1 and are written back as 1, 2, 3. Received bytes therefore
        // cannot be compared with re-serialized ones unless the sender used number order.
        v2::message::model::SessionKey key;
        ASSERT_TRUE(key.ParseFromString(FromHex("18 01 12 01 31 0A 01 32")));
        EXPECT_EQ(key.serverid(), "1");
        EXPECT_EQ(key.targetid(), "2");
        EXPECT_EQ(ToHex(key.SerializeAsString()), "0A 01 32 12 01 31 18 01");
    }
    {
        // A bool sent as 2 reads as true and is written back as 1, so the original number does not
        // survive a round trip.
        v3::user::model::UserStatus status;
        ASSERT_TRUE(status.ParseFromString(FromHex("08 02")));
        EXPECT_TRUE(status.isonline());
        EXPECT_EQ(ToHex(status.SerializeAsString()), "08 01");
    }
    {
        // Channels interleaved with other fields keep arrival order; a sub-record
        // sent twice is merged, the later values winning.
        v2::product::ProductConfigResponse reply;
        ASSERT_TRUE(reply.ParseFromString(
            FromHex("1A 02 08 01 12 03 0A 01 61 1A 02 08 02 12 06 0A 01 62 12 01 77 22 02 08 01")));
        ASSERT_EQ(reply.channels_size(), 2);
        EXPECT_EQ(reply.channels(0).sessiontype(), 1);
        EXPECT_EQ(reply.channels(1).sessiontype(), 2);
        // The first node record carries address "a", the second address "b" and a socket address
        // "w". Singular records are merged field by field, whereas each channel record adds a new
        // element.
        EXPECT_EQ(reply.node().address(), "b");
        EXPECT_EQ(reply.node().wsaddress(), "w");
        EXPECT_EQ(reply.option().compressenabled(), 1);
    }
    {
        // The session id, 0A 01 73, sits between the two list entries. Repeated elements need not
        // be adjacent; the reader still collects them into one list.
        v2::message::model::MessagePackage package;
        ASSERT_TRUE(package.ParseFromString(FromHex("1A 03 22 01 61 0A 01 73 1A 03 22 01 62")));
        ASSERT_EQ(package.list_size(), 2);
        EXPECT_EQ(package.list(0).msgid(), "a");
        EXPECT_EQ(package.list(1).msgid(), "b");
    }
    {
        // A zero-length field 3 is a user record without base or profile.
        v2::auth::AuthResponse reply;
        ASSERT_TRUE(reply.ParseFromString(FromHex("1A 00")));
        EXPECT_TRUE(reply.has_user());
        EXPECT_FALSE(reply.user().has_base());
        v2::auth::AuthResponse none;
        // An empty input is a valid message with nothing set, so parsing succeeds. Only has_user()
        // tells an absent user from the empty one above.
        ASSERT_TRUE(none.ParseFromString(""));
        EXPECT_FALSE(none.has_user());
    }
}

// A cut-short body fails to parse; what was read before the fault stays set.
TEST(SchemaCompat, TruncatedBodyFailsAndKeepsWhatWasRead) {
    // The session id 0A 02 30 3A is complete. Then 1A 05 announces a five-byte list entry, but
    // only two bytes follow, so the parse fails.
    v2::message::model::MessagePackage package;
    EXPECT_FALSE(package.ParseFromString(FromHex("0A 02 30 3A 1A 05 22 01")));
    // The half-filled message shows why the result of the parse has to be checked: a field holding
    // a value does not prove that the body was whole.
    EXPECT_EQ(package.sessionid(), "0:");
}

// Byte-for-byte twins across the generations: each parses the other's bytes.
TEST(SchemaCompat, TwinsOfBothGenerationsShareTheirBytes) {
    // Each pair below gets the same values through the setters of its own generation. A field
    // added to one side has to be added to the other, or the byte comparison fails.
    v2::APIResult v2Result;
    v2Result.set_code(2000);
    v2Result.set_msg("ok");
    v2Result.set_data(FromHex("08 01"));
    v2Result.mutable_meta()->set_traceid("t");
    v2Result.mutable_meta()->set_version("v1");
    v3::shared::APIResult v3Result;
    v3Result.set_code(2000);
    v3Result.set_msg("ok");
    v3Result.set_data(FromHex("08 01"));
    v3Result.mutable_meta()->set_traceid("t");
    v3Result.mutable_meta()->set_version("v1");

    v2::AuthRequest v2Login;
    v2Login.set_productid("p1");
    v2Login.set_serverid("7");
    v2Login.set_token("tk");
    (*v2Login.mutable_option())[0] = "gzip";
    v3::socket::AuthRequest v3Login;
    v3Login.set_productid("p1");
    v3Login.set_serverid("7");
    v3Login.set_token("tk");
    (*v3Login.mutable_option())[0] = "gzip";

    v2::AuthResponse v2LoginReply;
    v2LoginReply.set_productid("p1");
    v2LoginReply.set_uid("u");
    // A negative number takes the ten-byte varint form, so the pair would also part if one
    // generation moved to a zigzag type, which encodes -1 in a single byte.
    v2LoginReply.set_heartbeat(-1);
    v3::socket::AuthResponse v3LoginReply;
    v3LoginReply.set_productid("p1");
    v3LoginReply.set_uid("u");
    v3LoginReply.set_heartbeat(-1);

    v2::HeartbeatResponse v2Beat;
    v2Beat.set_time(1700000000000);
    v3::socket::HeartbeatResponse v3Beat;
    v3Beat.set_time(1700000000000);

    v2::Proto v2Packet;
    v2Packet.set_ver(1);
    // Each generation has its own op enum, so equal bytes here also prove that OpAuth has the same
    // number in both.
    v2Packet.set_op(v2::Proto::OpAuth);
    v2Packet.set_seq(3);
    v2Packet.set_productid("p1");
    v2Packet.set_body("b");
    v3::socket::Proto v3Packet;
    v3Packet.set_ver(1);
    v3Packet.set_op(v3::socket::Proto::OpAuth);
    v3Packet.set_seq(3);
    v3Packet.set_productid("p1");
    v3Packet.set_body("b");

    v2::user::model::UserSimple v2User;
    v2User.set_uid("u");
    v2User.set_roleid("r");
    v2User.set_rolename("n");
    v2User.set_avatarurl("a");
    v2User.set_gender(2);
    v2User.set_version(9);
    v2User.set_serverid("s");
    v3::user::model::UserSimple v3User;
    v3User.set_uid("u");
    v3User.set_roleid("r");
    v3User.set_rolename("n");
    v3User.set_avatarurl("a");
    // The short user takes gender as a plain number in both generations, unlike the full v3beta
    // user, whose gender is an enum.
    v3User.set_gender(2);
    v3User.set_version(9);
    v3User.set_serverid("s");

    v2::group::model::GroupSimple v2Group;
    v2Group.set_groupid("g");
    v2Group.set_customid("c");
    v2Group.set_serverid("s");
    v3::group::model::GroupSimple v3Group;
    v3Group.set_groupid("g");
    v3Group.set_customid("c");
    v3Group.set_serverid("s");

    v2::product::model::ProductNodeConfig v2Node;
    v2Node.set_address("h:1");
    v3::product::model::ProductNodeConfig v3Node;
    v3Node.set_address("h:1");

    // The rows hold references to the messages above, so those have to stay alive and unchanged
    // until the loop is done.
    const struct {
        const char* name;
        const Message& a;
        const Message& b;
    } rows[] = {
        {"reply envelope", v2Result, v3Result},
        {"socket login", v2Login, v3Login},
        {"socket login reply", v2LoginReply, v3LoginReply},
        {"heartbeat reply", v2Beat, v3Beat},
        {"socket packet", v2Packet, v3Packet},
        {"short user", v2User, v3User},
        {"short group", v2Group, v3Group},
        {"node", v2Node, v3Node},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string aBytes = row.a.SerializeAsString();
        EXPECT_EQ(ToHex(aBytes), ToHex(row.b.SerializeAsString()));
        // The check runs in both directions, since one side could accept bytes that the other does
        // not map to the same fields. The parsed copy is compared with the message of its own
        // type, because MessageDifferencer needs both sides to share a descriptor.
        std::unique_ptr<Message> bFromA(row.b.New());
        ASSERT_TRUE(bFromA->ParseFromString(aBytes));
        EXPECT_TRUE(MessageDifferencer::Equals(*bFromA, row.b));
        std::unique_ptr<Message> aFromB(row.a.New());
        ASSERT_TRUE(aFromB->ParseFromString(row.b.SerializeAsString()));
        EXPECT_TRUE(MessageDifferencer::Equals(*aFromB, row.a));
    }
}

TEST(SchemaCompat, V2MessageReadsAsV3betaMessage) {
    // Filled with scalars, sub-records and a map, so that each kind of field has to line up
    // between the two schemas.
    v2::message::model::Message v2Message;
    v2Message.set_sessiontype(1);
    v2Message.set_targetid("g");
    v2Message.mutable_session()->set_sessionid("1:g");
    v2Message.set_msgid("m");
    v2Message.mutable_fromuser()->set_roleid("r");
    v2Message.mutable_fromuser()->set_version(3);
    (*v2Message.mutable_payload())["a"] = "b";
    v2Message.set_sequence(42);
    v2Message.mutable_sessionkey()->set_targetid("g");

    v3::message::model::Message v3Message;
    ASSERT_TRUE(v3Message.ParseFromString(v2Message.SerializeAsString()));
    EXPECT_EQ(v3Message.session().sessionid(), "1:g");
    EXPECT_EQ(v3Message.fromuser().roleid(), "r");
    EXPECT_EQ(v3Message.fromuser().version(), 3);
    EXPECT_EQ(v3Message.payload().at("a"), "b");
    EXPECT_EQ(v3Message.sequence(), 42);
    EXPECT_EQ(v3Message.sessionkey().targetid(), "g");
    // Matching bytes alone would not prove that v3beta understood the message, because unknown
    // fields are written back too. A count of zero shows that each top-level field set here has a
    // v3beta counterpart; the nested ones are checked by the getters above.
    EXPECT_EQ(v3Message.GetReflection()->GetUnknownFields(v3Message).field_count(), 0);
    EXPECT_EQ(ToHex(v3Message.SerializeAsString()), ToHex(v2Message.SerializeAsString()));
}

// The v3beta notify lacks fields 2 to 5; read from a v2 notify it keeps them as
// unknown fields and hands them back, so a v2 reader sees the original.
TEST(SchemaCompat, V2NotifyThroughV3betaNotifyLosesNothing) {
    v2::message::model::Notify v2Notify;
    v2Notify.set_notifytype(3001);
    v2Notify.set_acttoken("a");
    v2Notify.mutable_user()->set_roleid("r");
    v2Notify.mutable_distuser()->set_uid("u");
    v2Notify.mutable_group()->set_owner("o");
    v2Notify.set_eventtype("VTE:RSFriendAdded");
    v2Notify.set_data("{}");
    (*v2Notify.mutable_payload())["k"] = "v";

    v3::message::model::Notify v3Notify;
    ASSERT_TRUE(v3Notify.ParseFromString(v2Notify.SerializeAsString()));
    EXPECT_EQ(v3Notify.notifytype(), 3001);
    EXPECT_EQ(v3Notify.eventtype(), "VTE:RSFriendAdded");
    EXPECT_EQ(v3Notify.payload().at("k"), "v");
    // The four are acttoken, user, distuser and group. Parsing does not fail on them, so this
    // count is what shows that v3beta did not read them.
    EXPECT_EQ(v3Notify.GetReflection()->GetUnknownFields(v3Notify).field_count(), 4);

    v2::message::model::Notify back;
    ASSERT_TRUE(back.ParseFromString(v3Notify.SerializeAsString()));
    // Compared as messages and not as bytes: v3beta writes its own fields 1, 6, 7 and 9 first and
    // the unknown 2 to 5 after them, so the byte order differs from the v2 original.
    EXPECT_TRUE(MessageDifferencer::Equals(back, v2Notify)) << back.DebugString();
}

// Field 3 is the channel list in the v2 config reply and the options in the
// v3beta one: each reads the other without error, as the other record type.
TEST(SchemaCompat, ConfigRepliesReadEachOtherAsTheOtherType) {
    // The channel and the options both hold 1 and look the same inside. They travel as 1A 02 08 01
    // and 22 02 08 01, differing only in the field number of the tag.
    v2::product::ProductConfigResponse v2Reply;
    v2Reply.set_time(5);
    v2Reply.mutable_node()->set_address("h:1");
    v2Reply.add_channels()->set_sessiontype(1);
    v2Reply.mutable_option()->set_compressenabled(1);

    v3::product::ProductConfigResponse v3Reply;
    // A successful parse says nothing about the right generation here, so the caller has to know
    // which schema the sender used.
    ASSERT_TRUE(v3Reply.ParseFromString(v2Reply.SerializeAsString()));
    EXPECT_EQ(v3Reply.time(), 5);
    EXPECT_EQ(v3Reply.node().address(), "h:1");
    EXPECT_EQ(v3Reply.option().compressenabled(), 1);  // the channel's session type

    // Only the options are set, so the one channel seen on the v2 side can come from nowhere else.
    v3::product::ProductConfigResponse v3Only;
    v3Only.mutable_option()->set_compressenabled(1);
    v2::product::ProductConfigResponse v2FromV3;
    ASSERT_TRUE(v2FromV3.ParseFromString(v3Only.SerializeAsString()));
    ASSERT_EQ(v2FromV3.channels_size(), 1);
    EXPECT_EQ(v2FromV3.channels(0).sessiontype(), 1);
    EXPECT_FALSE(v2FromV3.has_option());
}

// Fields 4 and 5 differ in wire type between the login requests of the two
// generations, so neither stands in for the other.
TEST(SchemaCompat, LoginRequestsAreNotInterchangeable) {
    // v2 writes gender as 20 01 in field 4 and the avatar as 2A 01 61 in field 5. v3beta expects a
    // text in field 4 and a number in field 5, so both arrive with the wrong wire type and go to
    // the unknown fields, leaving the defaults. The name matches in both.
    v2::auth::RoleLoginRequest v2Login;
    v2Login.set_rolename("n");
    v2Login.set_gender(1);
    v2Login.set_avatarurl("a");
    v3::auth::RoleLoginRequest v3Login;
    ASSERT_TRUE(v3Login.ParseFromString(v2Login.SerializeAsString()));
    EXPECT_EQ(v3Login.rolename(), "n");
    EXPECT_EQ(v3Login.avatarurl(), "");
    EXPECT_EQ(v3Login.gender(), v3::user::model::None);
    // Still nothing lost on the way back.
    v2::auth::RoleLoginRequest back;
    // The two mismatched fields were carried as unknown, so a v2 reader gets gender 1 and avatar
    // "a" back.
    ASSERT_TRUE(back.ParseFromString(v3Login.SerializeAsString()));
    EXPECT_TRUE(MessageDifferencer::Equals(back, v2Login));
}

}  // namespace
