// Wire checks of the group request, group event and chat-room request files.

#include <gtest/gtest.h>

#include "chat/protocol/tests/SocialSchemaBytes.h"
#include "client/v2/dto/group/event/group_event.pb.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v3beta/dto/group/chatroom_dto.pb.h"
#include "client/v3beta/dto/group/event/group_event.pb.h"

namespace {

using namespace vorn::chat::social_test;
namespace g2 = zezedu::client::v2::dto::group;
namespace ev2 = zezedu::client::v2::dto::group::model::event;
namespace ev3 = zezedu::client::v3beta::dto::group::model::event;
namespace room = zezedu::client::v3beta::dto::group;

// Each row pairs a filled message with the hex its serialization must give. Two rows add a fourth
// string, another encoding of the same message. A tag byte is the field number shifted left by
// three, plus the wire type: 12 is field 2 with wire type 2 (length-delimited), 20 is field 4 with
// wire type 0 (varint). Renumbering a field or changing its type therefore shows up as a changed
// byte here.
const GoldenRow kRows[] = {
    // Group requests and replies (v2).
    {"GroupCreateRequest without title", Make<g2::GroupCreateRequest>([](auto& m) {
         // The nested base is written as tag 0A, length 03, then its own field 1: 0A 01 70 for
         // "p".
         m.mutable_base()->set_productid("p");
         m.set_grouptype("room");
         m.set_customid("c1");
         // An empty string equals the field's default, so setting it writes nothing. The expected
         // bytes end after customId although title and iconUrl were both assigned.
         m.set_title("");
         m.set_iconurl("");
     }),
     "0A 03 0A 01 70 12 04 72 6F 6F 6D 1A 02 63 31"},
    {"GroupCreateRequest uids and extra", Make<g2::GroupCreateRequest>([](auto& m) {
         // Each repeated string gets its own tag and length, so two uids give 2A 01 61 and 2A 01
         // 62. The map follows as a nested entry in field 7, with the key in field 1 and the value
         // in field 2.
         m.add_uids("a");
         m.add_uids("b");
         (*m.mutable_extra())["k"] = "v";
     }),
     "2A 01 61 2A 01 62 3A 06 0A 01 6B 12 01 76"},
    {"GroupJoinRequest without title", Make<g2::GroupJoinRequest>([](auto& m) {
         // Touching a submessage through its mutable accessor marks it present even when nothing
         // inside is set. That gives 0A 00 here, whereas the empty iconUrl string below leaves no
         // trace.
         m.mutable_base();
         m.set_grouptype("room");
         m.set_customid("c1");
         m.set_iconurl("");
     }),
     "0A 00 12 04 72 6F 6F 6D 1A 02 63 31"},
    {"GroupJoinRequest extra is field 6", Make<g2::GroupJoinRequest>([](auto& m) {
         // The extra map has a different number in different requests: tag 32 is field 6 here,
         // while the create request uses 3A, field 7. Code that builds one request from another's
         // bytes would lose the map.
         m.set_title("t");
         (*m.mutable_extra())["k"] = "v";
     }),
     "22 01 74 32 06 0A 01 6B 12 01 76"},
    {"GroupUpdateRequest extra is field 5", Make<g2::GroupUpdateRequest>([](auto& m) {
         // Inside a map entry the empty value is still written as 12 00, making the entry five
         // bytes long. The shorter fourth string leaves the value out, and a parser fills in the
         // empty string, so both spell the same map.
         m.set_groupid("g");
         (*m.mutable_extra())["k"] = "";
     }),
     "12 01 67 2A 05 0A 01 6B 12 00", "12 01 67 2A 03 0A 01 6B"},
    {"GroupQuitRequest group id only", Make<g2::GroupQuitRequest>([](auto& m) {
         m.mutable_base();
         m.set_groupid("g");
     }),
     "0A 00 12 01 67"},
    {"GroupUserListRequest page before groupId", Make<g2::GroupUserListRequest>([](auto& m) {
         m.mutable_base();
         // Output follows field numbers, not the order of the setter calls: page is field 2 and
         // groupId is field 3. The size 20 becomes 14 in hex.
         m.mutable_page()->set_pagesize(20);
         m.set_groupid("g");
     }),
     "0A 00 12 02 10 14 1A 01 67"},
    {"GroupUserListResponse", Make<g2::GroupUserListResponse>([](auto& m) {
         m.add_list()->set_isonline(1);
         m.mutable_page()->set_total(3);
     }),
     "0A 02 10 01 12 02 08 03"},
    {"GroupUserResponse isOnline negative", Make<g2::GroupUserResponse>([](auto& m) {
         m.mutable_base()->set_uid("u");
         // A negative value is sign-extended to 64 bits before it is written as a varint, so -1
         // takes ten bytes: nine FF and a final 01. A zigzag type such as sint32 would write the
         // single byte 01 and break existing readers.
         m.set_isonline(-1);
     }),
     "0A 03 0A 01 75 10 FF FF FF FF FF FF FF FF FF 01"},
    {"GroupDataResponse", Make<g2::GroupDataResponse>([](auto& m) {
         // Repeated mutable_item() calls return the same submessage, so the three setters fill one
         // record of eight bytes: four for the id and two for each count.
         m.mutable_item()->set_groupid("g1");
         m.mutable_item()->set_usercount(5);
         m.mutable_item()->set_onlinecount(2);
     }),
     "0A 08 0A 02 67 31 10 05 18 02"},
    {"GroupUserRemoveRequest distUid is field 3", Make<g2::GroupUserRemoveRequest>([](auto& m) {
         // With base left untouched no 0A appears, and the bytes start at field 2.
         m.set_groupid("g");
         m.set_distuid("d");
     }),
     "12 01 67 1A 01 64"},
    {"GroupJoinAgreeRequest", Make<g2::GroupJoinAgreeRequest>([](auto& m) { m.set_acttoken("t"); }),
     "12 01 74"},
    {"GroupQuitByCustomIdRequest", Make<g2::GroupQuitByCustomIdRequest>([](auto& m) {
         m.set_grouptype("room");
         m.set_customid("c");
     }),
     "12 04 72 6F 6F 6D 1A 01 63"},
    {"ChatRoomInviteMemberResponseItem", Make<g2::ChatRoomInviteMemberResponseItem>([](auto& m) {
         m.set_uid("u");
         m.set_msg("m");
         m.set_code(3);
     }),
     "0A 01 75 12 01 6D 18 03"},

    // Group events (v2 and v3beta).
    {"GroupJoinedEvent source Invite",
     Make<ev2::GroupJoinedEvent>([](auto& m) { m.set_source(ev2::GroupJoinedEvent::Invite); }),
     "20 03"},
    {"GroupJoinedEvent source System",
     Make<ev2::GroupJoinedEvent>([](auto& m) { m.set_source(ev2::GroupJoinedEvent::System); }), ""},
    {"GroupJoinedEvent source outside the enum", Make<ev2::GroupJoinedEvent>([](auto& m) {
         // A proto3 enum is open, so the undeclared number 7 is stored and written as it is. By
         // contrast, System in the row above is the zero default and writes nothing.
         m.set_source(static_cast<ev2::GroupJoinedEvent::SourceType>(7));
     }),
     "20 07"},
    {"v3 GroupJoinedEvent source Invite",
     Make<ev3::GroupJoinedEvent>([](auto& m) { m.set_source(ev3::GroupJoinedEvent::Invite); }),
     "20 03"},
    {"GroupCreatedEvent", Make<ev2::GroupCreatedEvent>([](auto& m) {
         m.set_productid("p");
         m.mutable_user()->set_uid("u");
         m.mutable_group()->set_groupid("g");
     }),
     "0A 01 70 12 03 0A 01 75 1A 03 0A 01 67"},
    {"GroupQuitedEvent same bytes as created", Make<ev2::GroupQuitedEvent>([](auto& m) {
         // The bytes do not say which event they hold, so a receiver has to learn the type from
         // outside the payload.
         m.set_productid("p");
         m.mutable_user()->set_uid("u");
         m.mutable_group()->set_groupid("g");
     }),
     "0A 01 70 12 03 0A 01 75 1A 03 0A 01 67"},
    {"GroupDismissedEvent group before user", Make<ev2::GroupDismissedEvent>([](auto& m) {
         // User and group trade places compared with the created event: group is field 2 and user
         // is field 3. Both records keep a string id in field 1, so created bytes read as this
         // type would parse without error and put "u" in the group id and "g" in the uid.
         m.mutable_group()->set_groupid("g");
         m.mutable_user()->set_uid("u");
     }),
     "12 03 0A 01 67 1A 03 0A 01 75"},
    {"GroupProfileChangedEvent same bytes as dismissed",
     Make<ev2::GroupProfileChangedEvent>([](auto& m) {
         m.mutable_group()->set_groupid("g");
         m.mutable_user()->set_uid("u");
     }),
     "12 03 0A 01 67 1A 03 0A 01 75"},
    {"v3 GroupDismissedEvent group only",
     Make<ev3::GroupDismissedEvent>([](auto& m) { m.mutable_group(); }), "12 00"},
    {"GroupJoinInviteEvent", Make<ev2::GroupJoinInviteEvent>([](auto& m) {
         // The token is field 5 here because distUser takes a slot of its own; in the apply event
         // below it is field 4.
         m.mutable_distuser()->set_uid("d");
         m.mutable_group();
         m.set_acttoken("t");
     }),
     "1A 03 0A 01 64 22 00 2A 01 74"},
    {"GroupJoinApplyEvent actToken is field 4",
     Make<ev2::GroupJoinApplyEvent>([](auto& m) { m.set_acttoken("t"); }), "22 01 74"},
    {"GroupMemberRemovedEvent", Make<ev2::GroupMemberRemovedEvent>([](auto& m) {
         // The user and distUser records have the same shape, so only the field numbers 2 and 3
         // tell "a" from "d".
         m.mutable_user()->set_uid("a");
         m.mutable_distuser()->set_uid("d");
         m.mutable_group()->set_groupid("g");
     }),
     "12 03 0A 01 61 1A 03 0A 01 64 22 03 0A 01 67"},

    // Chat-room requests and replies (v3beta).
    {"ChatRoomFindRequest no key", Make<room::ChatRoomFindRequest>([](auto&) {}), ""},
    {"ChatRoomFindRequest empty key",
     Make<room::ChatRoomFindRequest>([](auto& m) { m.mutable_groupkey(); }), "12 00"},
    {"ChatRoomFindRequest empty base",
     Make<room::ChatRoomFindRequest>([](auto& m) { m.mutable_base(); }), "0A 00"},
    {"ChatRoomCreateRequest options",
     Make<room::ChatRoomCreateRequest>([](auto& m) { m.mutable_options()->set_grouptype("t"); }),
     "1A 03 0A 01 74"},
    {"ChatRoomJoinAutoCreateRequest createOptions",
     Make<room::ChatRoomJoinAutoCreateRequest>(
         [](auto& m) { m.mutable_createoptions()->set_grouptype("t"); }),
     "1A 03 0A 01 74"},
    {"ChatRoomCreateOptions extra is field 4",
     Make<room::ChatRoomCreateOptions>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
     "22 06 0A 01 6B 12 01 76"},
    {"ChatRoomCreateOptions repeated key keeps the later value",
     Make<room::ChatRoomCreateOptions>([](auto& m) { (*m.mutable_extra())["k"] = "2"; }),
     "22 06 0A 01 6B 12 01 32", "22 06 0A 01 6B 12 01 31 22 06 0A 01 6B 12 01 32"},
    {"ChatRoomInviteRequest users in order", Make<room::ChatRoomInviteRequest>([](auto& m) {
         // In the group key customId is field 2, and in a user entry roleId is field 2 as well,
         // hence the inner tag 12 in all three records. Entries keep the order in which they were
         // added.
         m.mutable_groupkey()->set_customid("c");
         m.add_users()->set_roleid("a");
         m.add_users()->set_roleid("b");
     }),
     "12 03 12 01 63 1A 03 12 01 61 1A 03 12 01 62"},
    {"ChatRoomUserResponseItem negative code", Make<room::ChatRoomUserResponseItem>([](auto& m) {
         m.mutable_userkey()->set_roleid("r");
         m.set_msg("m");
         m.set_code(-1);
     }),
     "0A 03 12 01 72 12 01 6D 18 FF FF FF FF FF FF FF FF FF 01"},
    {"ChatRoomStatsDataResponse", Make<room::ChatRoomStatsDataResponse>([](auto& m) {
         // The counts start at field 2 of the stats record, so its four bytes contain no field 1.
         m.mutable_stats()->set_usercount(5);
         m.mutable_stats()->set_onlinecount(2);
     }),
     "0A 04 10 05 18 02"},
    {"ChatRoomFindResponse",
     Make<room::ChatRoomFindResponse>([](auto& m) { m.mutable_group()->set_groupid("g"); }),
     "0A 03 0A 01 67"},
};

// The fixture holds no state; it only ties the parameterized test to the row type.
class GroupChatRoomGolden : public ::testing::TestWithParam<GoldenRow> {};

TEST_P(GroupChatRoomGolden, WritesAndReadsTheBytes) {
    ExpectGoldenRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupChatRoomGolden, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name and requires the names to be unique. "v3
                             // GroupDismissedEvent group only" becomes
                             // v3_GroupDismissedEvent_group_only, so two rows that differ only in
                             // punctuation or spaces would collide.
                             std::string name;
                             // The cast below is needed because std::isalnum is undefined for
                             // negative values, which a plain char may hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p
                                                                                             : '_');
                             return name;
                         });

// The empty replies parse from nothing and carry a later schema's fields through unchanged.
TEST(GroupReplies, EmptyRepliesKeepUnknownFields) {
    // Holding the replies by their base class lets one loop run the same checks over unrelated
    // generated types.
    const std::unique_ptr<google::protobuf::Message> replies[] = {
        std::make_unique<g2::GroupUpdateResponse>(),
        std::make_unique<g2::GroupQuitResponse>(),
        std::make_unique<g2::GroupDismissResponse>(),
        std::make_unique<g2::GroupUserRemoveResponse>(),
        std::make_unique<g2::GroupJoinApplyResponse>(),
        std::make_unique<g2::GroupJoinAgreeResponse>(),
        std::make_unique<g2::GroupInviteResponse>(),
        std::make_unique<g2::GroupInviteAgreeResponse>(),
        std::make_unique<room::ChatRoomQuitResponse>(),
        std::make_unique<room::ChatRoomDismissResponse>(),
    };
    // Three wire types are covered: field 1 as varint 1, field 2 as the string "x", and field 3 as
    // a fixed 64-bit 1 in little-endian order.
    const std::string later = Bytes("08 01 12 01 78 19 01 00 00 00 00 00 00 00");
    for (const auto& reply : replies) {
        // The trace puts the message type into any failure, since the assertions are shared by the
        // whole loop.
        SCOPED_TRACE(reply->GetDescriptor()->full_name());
        ASSERT_TRUE(reply->ParseFromString(""));
        EXPECT_EQ(reply->ByteSizeLong(), 0u);
        // ParseFromString clears the message first, so nothing from the earlier empty parse
        // carries over.
        ASSERT_TRUE(reply->ParseFromString(later));
        EXPECT_EQ(Hex(reply->SerializeAsString()), Hex(later));
    }
}

TEST(GroupSchema, UnknownFieldsMakeRequestsDiffer) {
    g2::GroupFindRequest plain;
    plain.set_groupid("g");
    g2::GroupFindRequest extended;
    // The bytes 48 01 are field 9 with varint 1, which the request does not declare. The parse
    // succeeds, yet the comparison must still see the extra field although groupId matches.
    ASSERT_TRUE(extended.ParseFromString(Bytes("12 01 67 48 01")));
    EXPECT_EQ(extended.groupid(), "g");
    EXPECT_FALSE(Same(plain, extended));
    EXPECT_EQ(Hex(extended.SerializeAsString()), "12 01 67 48 01");
}

TEST(GroupSchema, MalformedBytesFailTheParse) {
    // Tag 12 is groupId and 0A is base. The first input promises five bytes and supplies one; in
    // the third, 17 is field 2 combined with wire type 7.
    const char* broken[] = {
        "12 05 67",  // length beyond the input
        "12",        // tag without its length
        "17 01",     // wire type 7 does not exist
        "0A 02 0A",  // base cut short inside
    };
    for (const char* hex : broken) {
        g2::GroupFindRequest request;
        // EXPECT lets the remaining inputs run after a failure, and the streamed hex tells which
        // one was accepted.
        EXPECT_FALSE(request.ParseFromString(Bytes(hex))) << hex;
    }
}

// Field 1 of GroupStats is not declared: it stays with the record as unknown and is written
// after the known fields.
// The library keeps a declared number met with another wire type as an unknown field rather
// than failing; the declared field stays empty and the bytes are written back as they came.
TEST(GroupSchema, MismatchedWireTypeStaysUnknown) {
    g2::GroupFindRequest request;
    // Byte 10 is field 2 as a varint, while groupId is declared as field 2 with tag 12.
    ASSERT_TRUE(request.ParseFromString(Bytes("10 01")));
    EXPECT_EQ(request.groupid(), "");
    EXPECT_EQ(Hex(request.SerializeAsString()), "10 01");
}

TEST(ChatRoomSchema, StatsKeepsUndeclaredFieldOne) {
    room::ChatRoomStatsDataResponse response;
    // The stats record arrives as 08 09 (field 1, value 9), then the counts 5 and 2. Writing it
    // back moves 08 09 behind the counts; the length stays six but the byte order changes, so a
    // byte comparison with the input would fail.
    ASSERT_TRUE(response.ParseFromString(Bytes("0A 06 08 09 10 05 18 02")));
    EXPECT_EQ(response.stats().usercount(), 5);
    const auto& unknown = response.stats().GetReflection()->GetUnknownFields(response.stats());
    // This has to be an ASSERT, because field(0) below must not be read from an empty set.
    ASSERT_EQ(unknown.field_count(), 1);
    EXPECT_EQ(unknown.field(0).number(), 1);
    EXPECT_EQ(unknown.field(0).varint(), 9u);
    EXPECT_EQ(Hex(response.SerializeAsString()), "0A 06 10 05 18 02 08 09");
}

TEST(ChatRoomJson, OptionsFieldNamedPerRequest) {
    room::ChatRoomCreateRequest create;
    create.mutable_options()->set_title("x");
    room::ChatRoomJoinAutoCreateRequest join;
    join.mutable_createoptions()->set_title("x");
    // Both requests carry the options in field 3, so their binary forms are equal and only the
    // JSON key differs. Renaming either field would leave the wire intact but break JSON clients.
    EXPECT_EQ(create.SerializeAsString(), join.SerializeAsString());
    EXPECT_EQ(Json(create), R"({"options":{"title":"x"}})");
    EXPECT_EQ(Json(join), R"({"createOptions":{"title":"x"}})");
}

// A v2 reader takes each of the seven newer events as its own; the newer records' extra maps
// (field 8 of user and group) ride along unknown and come back unchanged.
TEST(GroupEventGenerations, V2ReaderKeepsV3Events) {
    // Each pair holds the newer event first and its v2 counterpart second. Both are plain Message
    // pointers, so the compiler cannot catch a swapped or mismatched pair.
    const std::pair<std::unique_ptr<google::protobuf::Message>,
                    std::unique_ptr<google::protobuf::Message>>
        pairs[] = {
            {std::make_unique<ev3::GroupCreatedEvent>(),
             std::make_unique<ev2::GroupCreatedEvent>()},
            {std::make_unique<ev3::GroupJoinApplyEvent>(),
             std::make_unique<ev2::GroupJoinApplyEvent>()},
            {std::make_unique<ev3::GroupJoinInviteEvent>(),
             std::make_unique<ev2::GroupJoinInviteEvent>()},
            {std::make_unique<ev3::GroupQuitedEvent>(), std::make_unique<ev2::GroupQuitedEvent>()},
            {std::make_unique<ev3::GroupJoinedEvent>(), std::make_unique<ev2::GroupJoinedEvent>()},
            {std::make_unique<ev3::GroupMemberRemovedEvent>(),
             std::make_unique<ev2::GroupMemberRemovedEvent>()},
            {std::make_unique<ev3::GroupDismissedEvent>(),
             std::make_unique<ev2::GroupDismissedEvent>()},
        };
    // The const binding covers only the pointers; the messages they point to can still be modified
    // by the helper.
    for (const auto& [v3, v2] : pairs) ExpectV2ReaderKeepsV3Event(*v3, *v2);
}

}  // namespace
