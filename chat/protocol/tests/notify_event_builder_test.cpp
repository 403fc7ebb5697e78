// Event messages built from the JSON data of pushed notifies, and the search condition mapping.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/protocol/events/GroupEventBuilder.h"
#include "chat/protocol/events/NotifySimpleMapper.h"
#include "chat/protocol/events/RelationshipEventBuilder.h"
#include "chat/protocol/search/SearchConditionMapper.h"
#include "chat/protocol/tests/SocialSchemaBytes.h"

namespace {

using namespace vorn::chat;
using namespace vorn::chat::social_test;
using zezedu::client::v2::dto::group::model::GroupSimple;
using zezedu::client::v2::dto::user::model::UserSimple;
using Source = zezedu::client::v2::dto::group::model::event::GroupJoinedEvent;

// One JSON value for ToUserSimple and the outcome it must have. expectedHex may be null only in
// rows where ok is false, because the test reads it for the others.
struct UserCase {
    const char* name;
    const char* json;
    bool ok;
    const char* expectedHex;  // UserSimple bytes when ok
};

// In the first row 28 01 is field 5 as a varint, the gender, and 3A 01 73 is field 7, the server
// id. Gender -1 takes ten value bytes because protobuf widens a negative number to 64 bits before
// writing it. Members that are null, empty or missing leave no bytes. The gender 40000 is refused
// although the wire could hold it: it is above 32767, the largest signed 16-bit value.
const UserCase kUsers[] = {
    {"all carried members",
     R"({"uid":"a","roleId":"r","roleName":"n","avatarUrl":"x","gender":1,"serverId":"s"})", true,
     "0A 01 61 12 01 72 1A 01 6E 22 01 78 28 01 3A 01 73"},
    {"version, RoleID and extra are not carried",
     R"({"uid":"a","version":7,"RoleID":"R","extra":{"k":"v"},"gender":1,"serverId":"s"})", true,
     "0A 01 61 28 01 3A 01 73"},
    {"null and empty texts give empty", R"({"uid":"","roleName":null,"roleId":"r"})", true,
     "12 01 72"},
    {"negative gender", R"({"gender":-1})", true, "28 FF FF FF FF FF FF FF FF FF 01"},
    {"null gender", R"({"gender":null})", true, ""},
    {"empty object", R"({})", true, ""},
    {"gender beyond 16 bits", R"({"gender":40000})", false, nullptr},
    {"fractional gender", R"({"gender":1.5})", false, nullptr},
    {"text member holding a number", R"({"uid":5})", false, nullptr},
    {"not an object", R"("someone")", false, nullptr},
};

TEST(NotifySimpleMapper, UserObjects) {
    for (const auto& c : kUsers) {
        SCOPED_TRACE(c.name);
        auto result = NotifySimpleMapper::ToUserSimple(nlohmann::json::parse(c.json));
        // The message is read only on failure. The assertion also ends the test on a mismatch, so
        // the code below never takes a value from a failed result.
        ASSERT_EQ(result.ok(), c.ok) << (result.ok() ? "" : result.message());
        if (c.ok) {
            EXPECT_EQ(Hex(result->SerializeAsString()), Hex(Bytes(c.expectedHex)));
        } else {
            EXPECT_EQ(result.code(), NotifySimpleMapper::kNotConvertible);
            EXPECT_FALSE(result.message().empty());
        }
    }
}

TEST(NotifySimpleMapper, GroupObjectNeverCarriesServerId) {
    auto result = NotifySimpleMapper::ToGroupSimple(nlohmann::json::parse(
        R"({"groupId":"g","customId":"c","title":null,"type":"room","owner":"o","iconUrl":"i","serverId":"s9"})"));
    ASSERT_TRUE(result.ok()) << result.message();
    GroupSimple expected;
    expected.set_groupid("g");
    expected.set_customid("c");
    expected.set_type("room");
    expected.set_owner("o");
    expected.set_iconurl("i");
    // The whole message is compared, so a server id taken over from "s9" would fail here. The null
    // title must leave its field at the default, as if the member were missing.
    EXPECT_TRUE(Same(*result, expected)) << result->DebugString();

    // The error names both the member and the JSON kind found in it, and this exact wording is
    // fixed by the test.
    EXPECT_EQ(
        NotifySimpleMapper::ToGroupSimple(nlohmann::json::parse(R"({"title":["x"]})")).message(),
        "member \"title\" is not a text but array");
}

TEST(RelationshipEventBuilder, FriendAddedTakesBothUsersAndNoProductId) {
    auto built = RelationshipEventBuilder::FriendAdded(
        R"({"productId":"p1","fromUser":{"uid":"a","version":7},"distUser":{"uid":"b","version":7},"actToken":"t"})");
    ASSERT_TRUE(built.complete) << built.error;
    EXPECT_EQ(built.event.productid(), "");
    EXPECT_EQ(built.event.fromuser().uid(), "a");
    EXPECT_EQ(built.event.distuser().uid(), "b");
    EXPECT_EQ(built.event.fromuser().version(), 0);
    EXPECT_EQ(built.event.distuser().version(), 0);
    // The bytes begin with field 2 (tag 12) and go on with field 3 (tag 1A), each a three-byte
    // user holding just its uid. Nothing of productId, version or actToken is written.
    EXPECT_EQ(Hex(built.event.SerializeAsString()), "12 03 0A 01 61 1A 03 0A 01 62");
}

// One member that cannot be converted does not discard the other. The event comes back partly
// filled, with complete false and the error naming the member at fault, so a caller must look at
// complete before relying on both users.
TEST(RelationshipEventBuilder, FriendDeletedKeepsWhatConverted) {
    auto built =
        RelationshipEventBuilder::FriendDeleted(R"({"fromUser":{"uid":"gone"},"distUser":"oops"})");
    EXPECT_FALSE(built.complete);
    EXPECT_NE(built.error.find("distUser"), std::string::npos) << built.error;
    ASSERT_TRUE(built.event.has_fromuser());
    EXPECT_EQ(built.event.fromuser().uid(), "gone");
    EXPECT_FALSE(built.event.has_distuser());
}

TEST(RelationshipEventBuilder, UnreadableDataGivesNoUsers) {
    // These cover empty text, broken JSON, JSON that is not an object, and an object without
    // distUser. The last one does hold a usable fromUser, which is why only distUser is checked as
    // absent.
    for (const char* data : {"", "{not json", "[1,2]", "null", R"({"fromUser":{"uid":"a"}})"}) {
        SCOPED_TRACE(data);
        auto built = RelationshipEventBuilder::FriendDeleted(data);
        EXPECT_FALSE(built.complete);
        EXPECT_FALSE(built.error.empty());
        EXPECT_FALSE(built.event.has_distuser());
    }
}

// Changed reads the notify's own distuser record and ignores the JSON in data: the uid stays empty
// while only data holds one. It returns the event directly, with no complete flag or error text.
TEST(RelationshipEventBuilder, ChangedTakesTheNotifyDistUser) {
    zezedu::client::v2::dto::message::model::Notify notify;
    notify.set_eventtype("VTE:RSChanged");
    notify.set_data(R"({"uid":"from-json"})");
    EXPECT_EQ(RelationshipEventBuilder::Changed(notify).uid(), "");
    notify.mutable_distuser()->set_uid("d1");
    auto event = RelationshipEventBuilder::Changed(notify);
    EXPECT_EQ(event.uid(), "d1");
    EXPECT_EQ(event.productid(), "");
}

// The product id, the user's version and the group's serverId are in the data but must not reach
// the event. A null title reads as empty and still leaves the event complete.
TEST(GroupEventBuilder, QuitedTakesUserAndGroup) {
    auto built = GroupEventBuilder::GroupQuited(
        R"({"productId":"p","user":{"uid":"u","version":7},"group":{"groupId":"g","type":"room","customId":"c","title":null,"serverId":"s"}})");
    ASSERT_TRUE(built.complete) << built.error;
    EXPECT_EQ(built.event.productid(), "");
    EXPECT_EQ(built.event.user().uid(), "u");
    EXPECT_EQ(built.event.user().version(), 0);
    EXPECT_EQ(built.event.group().groupid(), "g");
    EXPECT_EQ(built.event.group().title(), "");
    EXPECT_EQ(built.event.group().serverid(), "");
}

// A removal may come without fromUser, and an explicit null counts the same as a missing member:
// the user field stays unset and the event is still complete.
TEST(GroupEventBuilder, MemberRemovedWithoutFromUserIsComplete) {
    for (const char* data :
         {R"({"distUser":{"uid":"d"},"group":{"groupId":"g"}})",
          R"({"fromUser":null,"distUser":{"uid":"d"},"group":{"groupId":"g"}})"}) {
        SCOPED_TRACE(data);
        auto built = GroupEventBuilder::GroupMemberRemoved(data);
        ASSERT_TRUE(built.complete) << built.error;
        EXPECT_FALSE(built.event.has_user());
        EXPECT_EQ(built.event.distuser().uid(), "d");
        EXPECT_EQ(built.event.group().groupid(), "g");
    }
    auto built = GroupEventBuilder::GroupMemberRemoved(
        R"({"fromUser":{"uid":"a"},"distUser":{"uid":"d"},"group":{"groupId":"g"}})");
    ASSERT_TRUE(built.complete);
    // fromUser lands in user, field 2 (tag 12), followed by distUser as field 3 (1A) and group as
    // field 4 (22).
    EXPECT_EQ(Hex(built.event.SerializeAsString()), "12 03 0A 01 61 1A 03 0A 01 64 22 03 0A 01 67");
}

// Both missing members must be named in the one error, so the builder has to go on after the first
// failure. The user that did convert is kept.
TEST(GroupEventBuilder, MemberRemovedNeedsDistUserAndGroup) {
    auto built = GroupEventBuilder::GroupMemberRemoved(R"({"fromUser":{"uid":"a"}})");
    EXPECT_FALSE(built.complete);
    EXPECT_NE(built.error.find("distUser"), std::string::npos);
    EXPECT_NE(built.error.find("group"), std::string::npos);
    EXPECT_TRUE(built.event.has_user());
}

// The JSON does not tell how the user joined, so the caller passes the source; the same data gives
// 2 for Apply and 3 for Invite.
TEST(GroupEventBuilder, JoinedCarriesItsSource) {
    const char* data = R"({"user":{"uid":"u"},"group":{"groupId":"g"}})";
    auto apply = GroupEventBuilder::GroupJoined(data, Source::Apply);
    auto invite = GroupEventBuilder::GroupJoined(data, Source::Invite);
    ASSERT_TRUE(apply.complete && invite.complete);
    EXPECT_EQ(apply.event.source(), 2);
    EXPECT_EQ(invite.event.source(), 3);
    // The closing 20 03 is the source, field 4 as a varint.
    EXPECT_EQ(Hex(invite.event.SerializeAsString()), "12 03 0A 01 75 1A 03 0A 01 67 20 03");

    // The source does not depend on the data, so it is set even when the group is missing.
    auto noGroup = GroupEventBuilder::GroupJoined(R"({"user":{"uid":"u"}})", Source::Apply);
    EXPECT_FALSE(noGroup.complete);
    EXPECT_EQ(noGroup.event.source(), Source::Apply);
}

TEST(SearchConditionMapper, FieldTravelsAsTheSdkName) {
    EXPECT_EQ(SearchConditionMapper::FieldText(0), "roleId");
    EXPECT_EQ(SearchConditionMapper::FieldText(1), "roleName");
    EXPECT_EQ(SearchConditionMapper::FieldText(7), "7");
    EXPECT_EQ(SearchConditionMapper::FieldText(-2), "-2");

    // Comparison 0 and an empty value are defaults and take no bytes, which leaves only field 1:
    // tag 0A, length 6 and the letters of roleId.
    auto none = SearchConditionMapper::ToCondition(0, 0, "");
    EXPECT_EQ(Hex(none.SerializeAsString()), "0A 06 72 6F 6C 65 49 64");
    EXPECT_EQ(SearchConditionMapper::ToCondition(1, 9, "x").operation(), 9);
}

// The condition search of (roleName, Contains, "ab") then (roleId, Equal, "42") sends both,
// in that order.
TEST(SearchConditionMapper, ConditionsKeepTheCallersOrder) {
    zezedu::client::v2::dto::search::SearchUserByConditionRequest request;
    // Merely asking for the mutable page marks it as present, which gives the leading 12 00.
    request.mutable_page();
    *request.add_conditions() = SearchConditionMapper::ToCondition(1, 3, "ab");
    *request.add_conditions() = SearchConditionMapper::ToCondition(0, 1, "42");
    // Each condition is one entry of field 3 (tag 1A). The first is 16 bytes long, hex 10: ten for
    // roleName with its tag and length, two for the comparison and four for "ab". The second is
    // two bytes shorter, hex 0E, because roleId has two letters fewer.
    EXPECT_EQ(Hex(request.SerializeAsString()),
              "12 00 1A 10 0A 08 72 6F 6C 65 4E 61 6D 65 10 03 1A 02 61 62 1A 0E 0A 06 72 6F 6C 65 "
              "49 64 10 01 1A 02 "
              "34 32");
}

}  // namespace

namespace {

TEST(NotifySimpleMapper, DeeplyNestedMemberIsAnErrorNotACrash) {
    // The data of a push is outside input: a gender nested a hundred thousand lists deep
    // must give an error text of bounded size, not a stack overflow while describing it.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // An empty object is a valid user, so distUser adds no error of its own and the failure comes
    // from gender alone.
    auto built = RelationshipEventBuilder::FriendAdded(R"({"fromUser":{"gender":)" + nested +
                                                       R"(},"distUser":{}})");
    EXPECT_FALSE(built.complete);
    EXPECT_NE(built.error.find("gender"), std::string::npos);
    // The nested value is 200000 characters long, so an error text that quoted it would break this
    // limit.
    EXPECT_LT(built.error.size(), 200u);
}

}  // namespace
