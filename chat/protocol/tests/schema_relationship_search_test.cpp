// Wire checks of the friend-event, v2 search and v3beta relationship request files.

#include <gtest/gtest.h>

#include "chat/protocol/tests/SocialSchemaBytes.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/relationship/event/relationship_event.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v3beta/dto/relationship/event/relationship_event.pb.h"
#include "client/v3beta/dto/relationship/relationship_dto.pb.h"

namespace {

using namespace vorn::chat::social_test;
namespace v2ev = zezedu::client::v2::dto::relationship::event;
namespace v3ev = zezedu::client::v3beta::dto::relationship::event;
namespace search = zezedu::client::v2::dto::search;
namespace rs3 = zezedu::client::v3beta::dto::relationship;

// Each row pairs a readable name with a message built by a small lambda and the hex bytes it must
// have. Two rows add a second hex string, which is another valid encoding of the same message:
// floats sent one by one instead of packed, or a map entry that leaves out its empty value.
const GoldenRow kRows[] = {
    // Friend events (v2): built in process, but their bytes are fixed all the same.
    {"RSChangedEvent uid only", Make<v2ev::RSChangedEvent>([](auto& m) { m.set_uid("u1"); }),
     "12 02 75 31"},
    {"RSFriendAddedEvent fresh", Make<v2ev::RSFriendAddedEvent>([](auto&) {}), ""},
    {"RSFriendAddApplyEvent", Make<v2ev::RSFriendAddApplyEvent>([](auto& m) {
         // Each tag byte is the field number times 8 plus the wire type. 0A is field 1 (product
         // id), 12 03 opens the three-byte user record in field 2, and 22 is field 4 (the token).
         // Field 3 is not set here, so nothing stands between them.
         m.set_productid("p");
         m.mutable_fromuser()->set_uid("a");
         m.set_acttoken("t");
     }),
     "0A 01 70 12 03 0A 01 61 22 01 74"},
    {"v3 RSFriendAddedEvent user extra is field 8", Make<v3ev::RSFriendAddedEvent>([](auto& m) {
         // The user record is 0B (11) bytes long: three for the uid and eight for the map entry,
         // whose tag 42 is 8 * 8 + 2. The entry is itself a small record with the key in field 1
         // and the value in field 2.
         m.mutable_fromuser()->set_uid("a");
         (*m.mutable_fromuser()->mutable_extra())["k"] = "v";
         m.mutable_distuser()->set_roleid("b");
     }),
     "12 0B 0A 01 61 42 06 0A 01 6B 12 01 76 1A 03 12 01 62"},

    // Search (v2).
    {"NearbyUserRequest location packed", Make<search::NearbyUserRequest>([](auto& m) {
         // Tag 1A with length 08 packs both four-byte little-endian floats into one field-3
         // record. The second form repeats tag 1D (field 3, fixed 32-bit) before each float, and a
         // protobuf reader has to accept both.
         m.add_location(1.5f);
         m.add_location(2.5f);
     }),
     "1A 08 00 00 C0 3F 00 00 20 40", "1D 00 00 C0 3F 1D 00 00 20 40"},
    {"NearbyUserRequest showAssets is field 5", Make<search::NearbyUserRequest>([](auto& m) {
         m.mutable_page()->set_pageno(1);
         m.set_showassets(true);
     }),
     "12 02 08 01 28 01"},
    {"SearchUserByConditionRequest two conditions in order",
     Make<search::SearchUserByConditionRequest>([](auto& m) {
         // Calling mutable_page() without setting anything still marks the record as present,
         // which gives 12 00. The conditions then follow in the order they were added, with
         // lengths 10 (16 bytes) and 0E (14 bytes).
         m.mutable_page();
         auto* a = m.add_conditions();
         a->set_field("roleName");
         a->set_operation(search::CompareContains);
         a->set_value("ab");
         auto* b = m.add_conditions();
         b->set_field("roleId");
         b->set_operation(search::CompareEqual);
         b->set_value("42");
     }),
     "12 00 1A 10 0A 08 72 6F 6C 65 4E 61 6D 65 10 03 1A 02 61 62 1A 0E 0A 06 72 6F 6C 65 49 64 10 "
     "01 1A 02 34 32"},
    {"SearchUserByConditionRequest no conditions",
     Make<search::SearchUserByConditionRequest>([](auto& m) {
         // Touching the base record is enough to send it as 0A 00, while a repeated field with no
         // elements writes nothing at all. No conditions and a condition list never filled
         // therefore look the same to the reader.
         m.mutable_base();
         m.mutable_page()->set_pagesize(10);
     }),
     "0A 00 12 02 10 0A"},
    {"Condition CompareNone and empty value",
     Make<search::Condition>([](auto& m) { m.set_field("roleId"); }), "0A 06 72 6F 6C 65 49 64"},
    {"SearchUserRequest defaults send base and page only",
     Make<search::SearchUserRequest>([](auto& m) {
         m.mutable_base();
         m.mutable_page()->set_pagesize(10);
     }),
     "0A 00 12 02 10 0A"},
    {"SearchUserRequest extra and showAssets", Make<search::SearchUserRequest>([](auto& m) {
         (*m.mutable_extra())["k"] = "v";
         m.set_showassets(true);
     }),
     "4A 06 0A 01 6B 12 01 76 50 01"},
    {"SearchUserRequest extra entry with empty value",
     Make<search::SearchUserRequest>([](auto& m) { (*m.mutable_extra())["k"] = ""; }),
     "4A 05 0A 01 6B 12 00", "4A 03 0A 01 6B"},
    {"UserRecResponseData distance is field 7", Make<search::UserRecResponseData>([](auto& m) {
         // The distance 300 does not fit in seven bits, so it takes two varint bytes, low group
         // first: AC holds 44 plus the continuation bit, and 02 adds 2 * 128.
         m.set_isonline(1);
         m.set_distance(300);
     }),
     "30 01 38 AC 02"},
    {"SearchUserResponse isOnline negative",
     Make<search::SearchUserResponse>([](auto& m) { m.add_list()->set_isonline(-1); }),
     "0A 0B 30 FF FF FF FF FF FF FF FF FF 01"},

    // Relationship requests and replies (v3beta).
    {"BlockedAddResponse without blocked", Make<rs3::BlockedAddResponse>([](auto&) {}), ""},
    {"BlockedAddResponse with empty blocked",
     Make<rs3::BlockedAddResponse>([](auto& m) { m.mutable_blocked(); }), "0A 00"},
    {"FriendUpdateRequest key and one extra entry", Make<rs3::FriendUpdateRequest>([](auto& m) {
         // Both calls to mutable_userkey() return the same record, so the two ids end up in one
         // six-byte field 2. The map entry follows as field 3.
         m.mutable_userkey()->set_serverid("s");
         m.mutable_userkey()->set_roleid("r");
         (*m.mutable_extra())["k"] = "v";
     }),
     "12 06 0A 01 73 12 01 72 1A 06 0A 01 6B 12 01 76"},
    {"FriendUpdateRequest empty extra", Make<rs3::FriendUpdateRequest>([](auto& m) {
         m.mutable_base();
         m.mutable_userkey()->set_roleid("r");
     }),
     "0A 00 12 03 12 01 72"},
    {"FriendApplyListResponseItem user only",
     Make<rs3::FriendApplyListResponseItem>([](auto& m) { m.mutable_user(); }), "0A 00"},
    {"FriendApplyListResponseItem full", Make<rs3::FriendApplyListResponseItem>([](auto& m) {
         m.mutable_user();
         m.set_applytime(5);
         m.set_acttoken("t");
     }),
     "0A 00 10 05 1A 01 74"},
    {"FriendBatchDeleteRequest duplicate keys", Make<rs3::FriendBatchDeleteRequest>([](auto& m) {
         // Repeated fields do not remove duplicates, so two equal keys go out as two equal records
         // and the reader sees both.
         m.add_userkey()->set_roleid("r");
         m.add_userkey()->set_roleid("r");
     }),
     "12 03 12 01 72 12 03 12 01 72"},
    {"FriendDeleteResultItem code 0 empty message",
     Make<rs3::FriendDeleteResultItem>([](auto& m) { m.mutable_userkey()->set_roleid("r"); }),
     "0A 03 12 01 72"},
    {"FriendApplyResultItem token code message", Make<rs3::FriendApplyResultItem>([](auto& m) {
         // With non-default values all three fields appear. The delete result above, with code 0
         // and no message, sends only its key, so on the wire a zero code cannot be told from one
         // that was never set.
         m.set_token("t");
         m.set_code(2);
         m.set_message("m");
     }),
     "0A 01 74 10 02 1A 01 6D"},
    {"UserBlockedItem", Make<rs3::UserBlockedItem>([](auto& m) {
         m.mutable_user()->set_uid("u");
         m.mutable_blocked()->set_uid("u");
         m.mutable_blocked()->set_blocktime(1);
     }),
     "0A 03 0A 01 75 12 05 0A 01 75 10 01"},
    {"UserFriendItem", Make<rs3::UserFriendItem>([](auto& m) {
         m.mutable_user();
         // The accessor ends in an underscore because friend is a C++ keyword. The wire carries
         // only the field number, here 2.
         m.mutable_friend_()->set_uid("f");
     }),
     "0A 00 12 03 0A 01 66"},
    {"RSFriendApplyAgreeRequest tokens keep empty ones",
     Make<rs3::RSFriendApplyAgreeRequest>([](auto& m) {
         // An empty string in a repeated field is still an element and is written as 12 00. A
         // singular string field would drop it; here the reader still counts two tokens.
         m.add_tokens("a");
         m.add_tokens("");
     }),
     "12 01 61 12 00"},
};

class RelationshipSearchGolden : public ::testing::TestWithParam<GoldenRow> {};

TEST_P(RelationshipSearchGolden, WritesAndReadsTheBytes) {
    ExpectGoldenRow(GetParam());
}

// The generator turns each row name into a legal gtest name by replacing whatever is not a letter
// or digit with an underscore, so "RSChangedEvent uid only" becomes RSChangedEvent_uid_only. Names
// must stay unique after that replacement, so two rows must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Rows, RelationshipSearchGolden, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p
                                                                                             : '_');
                             return name;
                         });

// A v2 reader takes the newer events as its own: same numbers and wire types, and the newer
// user record's extra map (field 8) rides along unknown and is written back unchanged.
TEST(RelationshipEventGenerations, V2ReaderKeepsV3Events) {
    // Each pair holds the newer message first and its older twin second, the order in which the
    // helper receives them. Holding them as base Message pointers lets one loop cover five
    // unrelated generated types.
    const std::pair<std::unique_ptr<google::protobuf::Message>,
                    std::unique_ptr<google::protobuf::Message>>
        pairs[] = {
            {std::make_unique<v3ev::RSFriendAddApplyEvent>(),
             std::make_unique<v2ev::RSFriendAddApplyEvent>()},
            {std::make_unique<v3ev::RSFriendAddAgreeEvent>(),
             std::make_unique<v2ev::RSFriendAddAgreeEvent>()},
            {std::make_unique<v3ev::RSFriendAddedEvent>(),
             std::make_unique<v2ev::RSFriendAddedEvent>()},
            {std::make_unique<v3ev::RSFriendDeletedEvent>(),
             std::make_unique<v2ev::RSFriendDeletedEvent>()},
            {std::make_unique<v3ev::RSChangedEvent>(), std::make_unique<v2ev::RSChangedEvent>()},
        };
    for (const auto& [v3, v2] : pairs) ExpectV2ReaderKeepsV3Event(*v3, *v2);
}

// The generated C++ accessors are lower case whatever the schema declares, so mutable_user() looks
// the same on all three types. Only the JSON text shows the declared spelling: "User" in the
// blocked and friend items, "user" in the application item. Renaming the field would leave the
// bytes alone but change this text.
TEST(RelationshipJson, UserFieldKeepsItsCapital) {
    rs3::UserBlockedItem blocked;
    blocked.mutable_user()->set_uid("u");
    EXPECT_EQ(Json(blocked), R"({"User":{"uid":"u"}})");

    rs3::UserFriendItem friendItem;
    friendItem.mutable_user()->set_uid("u");
    EXPECT_EQ(Json(friendItem), R"({"User":{"uid":"u"}})");

    rs3::FriendApplyListResponseItem applicant;
    applicant.mutable_user()->set_uid("u");
    EXPECT_EQ(Json(applicant), R"({"user":{"uid":"u"}})");
}

// Friend-application tokens accept or refuse an application: trace lines never show them.
TEST(RelationshipJson, ActTokensAreMaskedInTraceText) {
    // The token is tried at two depths: inside an element of a repeated list and directly on a
    // message. Masking that looked only at top-level fields would miss the first.
    rs3::FriendApplyListResponse list;
    list.add_list()->set_acttoken("secret-1");
    v2ev::RSFriendAddApplyEvent event;
    event.set_acttoken("secret-2");
    event.mutable_fromuser()->set_uid("a");
    for (const google::protobuf::Message* m :
         {static_cast<const google::protobuf::Message*>(&list),
          static_cast<const google::protobuf::Message*>(&event)}) {
        const std::string text = vorn::chat::ProtoText::ToJson(*m);
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        // The field name must still be printed. This separates a masked token from one that was
        // dropped from the text.
        EXPECT_NE(text.find("actToken"), std::string::npos) << text;
    }
}

// Replies without fields still carry what a later schema adds, and an empty reply body is a
// valid, empty reply.
TEST(RelationshipReplies, EmptyRepliesKeepUnknownFields) {
    const std::unique_ptr<google::protobuf::Message> replies[] = {
        std::make_unique<rs3::FriendApplyResponse>(), std::make_unique<rs3::FriendDeleteResponse>(),
        std::make_unique<rs3::BlockedDeleteResponse>(),
        std::make_unique<rs3::FriendUpdateResponse>()};
    // The bytes hold three fields of different wire types: field 1 as a varint, field 2 as a
    // one-byte string and field 3 as a fixed 32-bit value. The replies declare none of them, so
    // all three have to pass through as unknown fields.
    const std::string later = Bytes("08 01 12 01 78 1D 00 00 80 3F");
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply->GetDescriptor()->full_name());
        ASSERT_TRUE(reply->ParseFromString(""));
        EXPECT_EQ(reply->ByteSizeLong(), 0u);
        // ParseFromString clears the message before reading, so the same object can be parsed
        // twice without the empty pass affecting this one.
        ASSERT_TRUE(reply->ParseFromString(later));
        EXPECT_EQ(Hex(reply->SerializeAsString()), Hex(later));
    }
}

// A later schema's field 4 on a nearby request (the number this file skips) survives.
TEST(SearchSchema, NearbyFieldFourSurvives) {
    search::NearbyUserRequest request;
    ASSERT_TRUE(request.ParseFromString(Bytes("20 05 28 01")));
    EXPECT_TRUE(request.showassets());
    EXPECT_EQ(request.GetReflection()->GetUnknownFields(request).field_count(), 1);
    // The input has field 4 before field 5, but the output has them the other way round: known
    // fields are written first and the unknown ones are appended. A byte comparison with the input
    // would fail although nothing is lost.
    EXPECT_EQ(Hex(request.SerializeAsString()), "28 01 20 05");
}

// Two extra entries travel as two field-3 records, each with its own key and value.
TEST(RelationshipSchema, FriendUpdateTwoEntries) {
    rs3::FriendUpdateRequest request;
    (*request.mutable_extra())["a"] = "1";
    (*request.mutable_extra())["b"] = "2";
    // Plain serialization does not promise an order for map entries, so either order of the two
    // records is accepted below. Comparing against one fixed string could fail without any change
    // in the schema.
    const std::string bytes = request.SerializeAsString();
    const std::string a = Bytes("1A 06 0A 01 61 12 01 31");
    const std::string b = Bytes("1A 06 0A 01 62 12 01 32");
    EXPECT_TRUE(bytes == a + b || bytes == b + a) << Hex(bytes);
}

}  // namespace
