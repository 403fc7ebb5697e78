// Wire behaviour of the user, message, session, sentiment, friend (first generation) and
// search (second generation) schema files: golden bytes, the parse rules the readers rely on,
// unknown-field survival and what crosses between the two generations.

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "chat/protocol/keys/V3Keys.h"
#include "chat/protocol/tests/WireHex.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/message/event/message_event.pb.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v2/dto/user/event/user_event.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/message/event/message_event.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"
#include "client/v3beta/dto/search/search.pb.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "client/v3beta/dto/user/commands/command.pb.h"
#include "client/v3beta/dto/user/event/user_event.pb.h"
#include "client/v3beta/dto/user/user_dto.pb.h"

namespace {

namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;
using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using vorn::chat::test::FromHex;
using vorn::chat::test::ToHex;

// Map entries come out in key order, so byte comparisons hold for any number of entries.
std::string Serialize(const Message& m) {
    std::string out;
    {
        // The inner block matters: the coded stream hands its unused buffer space back when it is
        // destroyed, and it must go before the string stream it writes to. Returning the string
        // while they are still alive could leave it with the wrong length. The deterministic
        // switch has to be set before the message is written.
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        m.SerializeToCodedStream(&coded);
    }
    return out;
}

// A row stores a builder instead of a message, so each message is created only when the loop
// reaches it. The hex pointer does not own its text, so a string built at run time must outlive
// the table.
struct Golden {
    const char* what;
    std::function<std::unique_ptr<Message>()> build;
    const char* hex;
};

// T has to be spelled out at the call, because it cannot be deduced from a lambda. Naming it also
// fixes what auto& means inside the lambda. The returned builder keeps its own copy of the fill
// function, so it does not depend on the temporary passed in.
template <typename T>
std::function<std::unique_ptr<Message>()> Make(std::function<void(T&)> fill) {
    return [fill] {
        auto m = std::make_unique<T>();
        fill(*m);
        return std::unique_ptr<Message>(std::move(m));
    };
}

// A negative int32 is sign-extended to 64 bits before it becomes a varint. At seven bits per byte,
// -1 fills nine bytes of FF and leaves one last bit in 01, ten bytes in all.
const char* kMinusOne = "FF FF FF FF FF FF FF FF FF 01";

TEST(UsersMessagesSchema, GoldenBytes) {
    // These are named strings because the rows keep only their c_str() pointers, which must stay
    // valid until the loop has finished. Tag 20 is field 4 and tag 10 is field 2, both varints.
    const std::string failed = std::string("20 ") + kMinusOne;
    const std::string allKinds = std::string("10 ") + kMinusOne;
    const Golden cases[] = {
        // Users, second generation: the key is written server id first.
        {"status list for one user", Make<v3::user::ListUserStatusRequest>([](auto& m) {
             *m.add_users() = vorn::chat::V3Keys::User("1", "42");
         }),
         "12 07 0A 01 31 12 02 34 32"},
        {"own profile update puts gender under field 4",
         Make<v3::user::UserUpdateRequest>([](auto& m) {
             // The name encodes the same way in both generations, as 12 03 and three letters. Only
             // the gender tag differs: 20 (field 4) here and 18 (field 3) in the row below, so the
             // two types cannot stand in for each other.
             m.set_rolename("Ann");
             m.set_gender(v3::user::model::Female);
         }),
         "12 03 41 6E 6E 20 02"},
        {"first-generation twin puts gender under field 3",
         Make<v2::user::UserUpdateRequest>([](auto& m) {
             m.set_rolename("Ann");
             m.set_gender(2);
         }),
         "12 03 41 6E 6E 18 02"},
        {"profile update with an empty extra map still writes its profile",
         Make<v2::user::UserUpdateRequest>([](auto& m) {
             // Setting a plain field to its default leaves no trace on the wire, so the empty name
             // and gender 0 vanish. A record field tracks whether it is present, so the untouched
             // profile still goes out as 2A 00.
             m.set_rolename("");
             m.set_gender(0);
             m.mutable_profile();
         }),
         "2A 00"},
        {"status changed event", Make<v3::user::event::UserStatusChangedEvent>([](auto& m) {
             m.set_productid("p");
             m.mutable_status()->set_isonline(true);
         }),
         "0A 01 70 22 02 08 01"},
        {"message-clean command", Make<v3::user::commands::MessageCleanCommand>([](auto& m) {
             // The key record is seven bytes: three for server id "1" in field 1 and four for role
             // id "42" in field 2. The status list row above has the same bytes, although its key
             // comes from V3Keys::User and sits in a repeated field.
             m.mutable_userkey()->set_serverid("1");
             m.mutable_userkey()->set_roleid("42");
         }),
         "12 07 0A 01 31 12 02 34 32"},
        {"list find by roles leaves the empty server id out",
         Make<v2::user::UserFindListByRoleIdRequest>([](auto& m) {
             // Strings cannot be packed, so each role id gets its own 12 tag and length, in the
             // order it was added.
             m.add_roleids("r1");
             m.add_roleids("r2");
         }),
         "12 02 72 31 12 02 72 32"},
        {"group list is the envelope alone", Make<v2::user::UserGroupListRequest>([](auto& m) {
             m.mutable_base()->set_productid("p1");
         }),
         "0A 04 0A 02 70 31"},
        {"location is packed little-endian doubles",
         Make<v2::user::UserProfileUpdateModel>([](auto& m) {
             // Packed doubles take eight bytes each, so two of them give length 10 (16). The sign
             // and exponent come last in little-endian order: 1.0 ends in F0 3F and -2.5 in 04 C0.
             m.add_location(1.0);
             m.add_location(-2.5);
         }),
         "1A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 04 C0"},
        {"profile extra: one field-11 record per entry",
         Make<v2::user::UserProfileUpdateModel>([](auto& m) {
             (*m.mutable_extra())["k"] = "v";
             (*m.mutable_extra())["l"] = "w";
         }),
         "5A 06 0A 01 6B 12 01 76 5A 06 0A 01 6C 12 01 77"},
        {"status update extra: field-2 records",
         Make<v2::user::UserStatusUpdateRequest>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
         "12 06 0A 01 6B 12 01 76"},
        {"extra overwrite: field-2 records",
         Make<v2::user::UserProfileExtraOverwriteRequest>(
             [](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
         "12 06 0A 01 6B 12 01 76"},
        {"settings update never writes SwitchUpdateNo",
         Make<v2::user::UserSettingsUpdateModel>([](auto& m) {
             // SwitchUpdateNo is the zero value of its enum and is therefore left out, exactly as
             // if the switch had not been set. SwitchUpdateNone is 2 and is written as 10 02. The
             // reader cannot tell an explicit No from a missing field.
             m.set_positioned(v2::SwitchUpdateNo);
             m.set_assetsopened(v2::SwitchUpdateNone);
         }),
         "10 02"},
        {"control values both 0 are an empty message",
         Make<v2::user::UserControlFindResponse>([](auto&) {}), ""},

        // Messages and sessions, first generation.
        {"session list for all kinds: -1 takes ten bytes",
         Make<v2::message::UserSessionListRequest>([](auto& m) { m.set_sessiontype(-1); }),
         allKinds.c_str()},
        {"text message without payload has no field 7 or 8",
         Make<v2::message::MessageSendRequest>([](auto& m) {
             // Session type 0 is set but is a default value, so it does not appear in the bytes.
             // The reader gets 0 back from the missing field, which makes the explicit call and
             // its omission equal on the wire.
             m.set_clientmsgid("a");
             m.set_sessiontype(0);
             m.set_targetid("u1");
             m.set_msgtype("VT:text");
             m.set_content("hi");
         }),
         "12 01 61 22 02 75 31 2A 07 56 54 3A 74 65 78 74 32 02 68 69"},
        {"voice message carries the translation in field 8",
         Make<v2::message::MessageSendRequest>(
             [](auto& m) { (*m.mutable_sdkextra())["translation"] = "t"; }),
         "42 10 0A 0B 74 72 61 6E 73 6C 61 74 69 6F 6E 12 01 74"},
        {"history page of a cache reset has no cursor and no direction",
         Make<v2::message::MessageHistoryRequest>([](auto& m) {
             // The direction None is the enum's zero value and is dropped, and the cursor is never
             // set. What remains is the session id in field 2 and the size 30 (1E) in field 3.
             m.set_sessionid("1:r9");
             m.set_size(30);
             m.set_direction(v2::message::None);
         }),
         "12 04 31 3A 72 39 18 1E"},
        {"status Failed takes ten bytes",
         Make<v2::message::event::MessageStatusChangedEvent>([](auto& m) { m.set_status(-1); }),
         failed.c_str()},
        {"second generation: status Failed takes ten bytes",
         Make<v3::message::event::MessageStatusChangedEvent>([](auto& m) { m.set_status(-1); }),
         failed.c_str()},
        {"status Normal is not written",
         Make<v2::message::event::MessageStatusChangedEvent>([](auto& m) {
             // Status 0 is not written, so an event with no status field reads as status 0.
             // Contrast the rows above, where -1 costs ten bytes after its tag.
             m.set_productid("p");
             m.set_status(0);
         }),
         "0A 01 70"},
        {"status event sdkExtra entry in field 6",
         Make<v2::message::event::MessageStatusChangedEvent>(
             [](auto& m) { (*m.mutable_sdkextra())["a"] = "b"; }),
         "32 06 0A 01 61 12 01 62"},

        // Sessions and messages, second generation. A session key writes targetId (1) before
        // serverId (2), whatever the declaration order.
        {"unpin of a custom conversation: no server id, no status",
         Make<v3::message::SessionSortRequest>([](auto& m) {
             *m.mutable_sessionkey() = vorn::chat::V3Keys::Session("", 3, "r2");
             // Disable is the zero value and disappears, so an unpin differs from a pin only in
             // lacking the status field. The trailing 18 03 belongs to the key: it lies within the
             // key's six bytes and is the session type.
             m.set_status(v3::message::SessionSortRequest::Disable);
         }),
         "12 06 0A 02 72 32 18 03"},
        {"pin of a single conversation by the peer's role id",
         Make<v3::message::SessionSortRequest>([](auto& m) {
             *m.mutable_sessionkey() = vorn::chat::V3Keys::Session("1", 0, "42");
             // Here the key's session type is 0 and is left out, so its seven bytes hold the
             // target "42" and the server "1". The final 18 01 lies outside the key and is the
             // status Enable.
             m.set_status(v3::message::SessionSortRequest::Enable);
         }),
         "12 07 0A 02 34 32 12 01 31 18 01"},
        {"delete always writes its one id, even empty",
         Make<v3::message::MessageDeleteRequest>([](auto& m) { m.add_msgids(""); }), "1A 00"},
        {"revoke of a custom conversation with an empty id",
         Make<v3::message::MessageRevokeRequest>([](auto& m) {
             *m.mutable_sessionkey() = vorn::chat::V3Keys::Session("", 3, "3:r2");
             // The message id is a singular string, so an empty one is not written. The delete
             // request above keeps its empty id as 1A 00 because its ids are a repeated field.
             m.set_msgid("");
         }),
         "12 08 0A 04 33 3A 72 32 18 03"},
        {"translation of an empty text from an open source",
         Make<v3::message::MessageTranslateRequest>([](auto& m) { m.set_targetlanguage("en"); }),
         "22 02 65 6E"},

        // Text check and report.
        {"text check with the report off still writes its options",
         Make<v3::sentiment::CheckTextRequest>([](auto& m) {
             // The empty text and the false flag are both defaults and vanish, but touching the
             // options record marks it as present. The reader can therefore tell options with the
             // report off from no options at all.
             m.set_text("");
             m.mutable_reporttovornoptions()->set_enabled(false);
         }),
         "1A 00"},
        {"report item leaves empty name, remark and reason out",
         Make<v3::sentiment::AccuseToVornSentimentRequest>([](auto& m) {
             auto* item = m.mutable_item();
             item->set_server_id(7);
             item->set_role_id("r");
             item->set_text("t");
         }),
         "12 08 08 07 12 01 72 3A 01 74"},

        // Friends, first generation.
        {"friend list as sent is field 1 alone",
         Make<v2::relationship::RSFriendListRequest>([](auto& m) {
             // The friend type 0 and the false flag are set on purpose and still leave no bytes.
             // Only the touched base record remains, as 0A 00.
             m.mutable_base();
             m.set_friendtype(0);
             m.set_containsblocked(false);
         }),
         "0A 00"},
        {"refresh carries one empty role pair",
         Make<v2::relationship::RSRefreshRequest>([](auto& m) { m.add_data(); }), "12 00"},
        {"single accept sends one token",
         Make<v2::relationship::RSFriendApplyAgreeRequest>([](auto& m) { m.add_acttoken("t"); }),
         "12 01 74"},
        {"accept all with nothing pending sends no token",
         Make<v2::relationship::RSFriendApplyDisagreeRequest>([](auto&) {}), ""},

        // Search, second generation.
        {"condition without comparison writes no field 2", Make<v3::search::Condition>([](auto& m) {
             m.set_field("roleId");
             m.set_operation(v3::search::CompareNone);
         }),
         "0A 06 72 6F 6C 65 49 64"},
        {"search without conditions or paging is its envelope alone",
         Make<v3::search::SearchUserByConditionRequest>([](auto& m) { m.mutable_base(); }),
         "0A 00"},
        {"conditions sit in field 2", Make<v3::search::SearchUserByConditionRequest>([](auto& m) {
             // The condition has only a comparison, so its record is the two bytes 10 03. The page
             // number follows directly as field 3, where the first-generation search requests nest
             // paging in a record of its own.
             m.add_conditions()->set_operation(v3::search::CompareContains);
             m.set_pageno(1);
         }),
         "12 02 10 03 18 01"},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.what);
        const auto built = c.build();
        // Both sides pass through ToHex, so the comparison does not depend on how the table spaces
        // its hex, and a failure prints readable bytes.
        EXPECT_EQ(ToHex(Serialize(*built)), ToHex(FromHex(c.hex)));
        // New() creates an empty message of the same concrete type as the built one, and the
        // caller owns it. The table's bytes are then parsed on their own, so reading is tested
        // separately from writing.
        std::unique_ptr<Message> parsed(built->New());
        ASSERT_TRUE(parsed->ParseFromString(FromHex(c.hex)));
        // The comparison also notices whether a record is present. A profile sent as 2A 00 must
        // come back as an empty but present profile, not as a missing one.
        EXPECT_TRUE(MessageDifferencer::Equals(*parsed, *built));
    }
}

// The prototype only supplies the type through New() and is never changed. It is held by
// reference, which works because default instances live for the whole program.
struct ParseCase {
    const char* what;
    const Message& prototype;
    const char* hex;
    std::function<void(const Message&)> check;
};

// The cast is not checked at run time, so T must be the type of the prototype in the same row. A
// mismatch would compile and then read the message as the wrong type.
template <typename T>
std::function<void(const Message&)> As(std::function<void(const T&)> check) {
    return [check](const Message& m) { check(static_cast<const T&>(m)); };
}

std::string Double(double v) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);  // little-endian host, as the wire
    return out;
}

// Bytes as other writers may send them: the reader must take them, and what we write back
// must read the same again.
TEST(UsersMessagesSchema, ReadsOtherWritersForms) {
    using Extra = v2::user::UserProfileExtraUpdateRequest;
    using Model = v2::user::UserProfileUpdateModel;
    // Tag 19 is field 3 as a single fixed 64-bit value, and 1A 08 is the same field as a packed
    // run holding one double. The combined strings are named locals because the table stores only
    // pointers into them.
    const std::string one = ToHex(Double(1.0));
    const std::string minus = ToHex(Double(-2.5));
    const std::string unpacked = "19 " + one + " 19 " + minus;
    const std::string mixed = "1A 08 " + one + " 19 " + minus;
    const ParseCase cases[] = {
        {"map entry without its key", Extra::default_instance(), "12 03 12 01 76",
         As<Extra>([](const Extra& m) {
             // A map entry is a record whose key and value are both optional on the wire. A
             // missing part reads as the empty string, and the entry still counts, so the size is
             // 1 and not 0.
             ASSERT_EQ(m.extra_size(), 1);
             EXPECT_EQ(m.extra().at(""), "v");
         })},
        {"map entry without its value", Extra::default_instance(), "12 03 0A 01 6B",
         As<Extra>([](const Extra& m) {
             ASSERT_EQ(m.extra_size(), 1);
             EXPECT_EQ(m.extra().at("k"), "");
         })},
        {"empty map entry", Extra::default_instance(), "12 00", As<Extra>([](const Extra& m) {
             // With both parts missing, the entry maps an empty key to an empty value. Code that
             // walks the map has to expect such a key.
             ASSERT_EQ(m.extra_size(), 1);
             EXPECT_EQ(m.extra().at(""), "");
         })},
        {"a repeated key keeps the later value", Extra::default_instance(),
         "12 06 0A 01 6B 12 01 61 12 06 0A 01 6B 12 01 62", As<Extra>([](const Extra& m) {
             // Both records have the key "k", first with "a" and then with "b". The map ends with
             // one entry holding the later value, so the order of arrival matters.
             ASSERT_EQ(m.extra_size(), 1);
             EXPECT_EQ(m.extra().at("k"), "b");
         })},
        {"unpacked location", Model::default_instance(), unpacked.c_str(),
         As<Model>([](const Model& m) {
             ASSERT_EQ(m.location_size(), 2);
             EXPECT_EQ(m.location(0), 1.0);
             EXPECT_EQ(m.location(1), -2.5);
         })},
        {"packed then unpacked location appends", Model::default_instance(), mixed.c_str(),
         As<Model>([](const Model& m) {
             // The packed run supplies 1.0 and the single value supplies -2.5. Both are appended
             // to the same list in arrival order, and neither form replaces the other.
             ASSERT_EQ(m.location_size(), 2);
             EXPECT_EQ(m.location(1), -2.5);
         })},
        {"batch delete id twice keeps the later",
         v2::user::UserAssetBatchDeleteRequest::default_instance(), "12 01 61 12 01 62",
         As<v2::user::UserAssetBatchDeleteRequest>([](const auto& m) { EXPECT_EQ(m.id(), "b"); })},
        {"switch number outside the enum is kept",
         v2::user::UserSettingsUpdateModel::default_instance(), "08 07",
         As<v2::user::UserSettingsUpdateModel>([](const auto& m) {
             // The enum accepts numbers it has no name for, so 7 is stored in the field itself and
             // written back as 08 07. A switch over this enum needs to cope with values outside
             // its named cases.
             EXPECT_EQ(static_cast<int>(m.positioned()), 7);
             EXPECT_EQ(m.assetsopened(), v2::SwitchUpdateNo);
             EXPECT_EQ(ToHex(Serialize(m)), "08 07");
         })},
        {"more as any non-zero varint", v3::message::MessageNewResponse::default_instance(),
         "10 80 01",
         As<v3::message::MessageNewResponse>([](const auto& m) { EXPECT_TRUE(m.more()); })},
        {"first generation's more is a count", v2::message::MessageNewResponse::default_instance(),
         "10 03",
         As<v2::message::MessageNewResponse>([](const auto& m) { EXPECT_EQ(m.more(), 3); })},
        {"session list with sessionType -1 in five bytes",
         v2::message::UserSessionListRequest::default_instance(), "10 FF FF FF FF 0F",
         As<v2::message::UserSessionListRequest>(
             [](const auto& m) { EXPECT_EQ(m.sessiontype(), -1); })},
        {"pin reply without time", v3::message::SessionSortResponse::default_instance(), "",
         As<v3::message::SessionSortResponse>([](const auto& m) { EXPECT_EQ(m.time(), 0); })},
        {"check answer keeps the service's word order",
         v3::sentiment::CheckTextResponse::default_instance(), "08 01 12 01 62 12 01 61",
         As<v3::sentiment::CheckTextResponse>([](const auto& m) {
             EXPECT_TRUE(m.passed());
             // The words must come back as "b", "a", in the order they arrived. Sorting them or
             // dropping duplicates along the way would break what callers read by index.
             ASSERT_EQ(m.dirty_words_size(), 2);
             EXPECT_EQ(m.dirty_words(0), "b");
             EXPECT_EQ(m.dirty_words(1), "a");
         })},
        {"status item without status reads an empty one",
         v3::user::ListUserStatusResponse::default_instance(), "0A 05 18 05 22 01 78",
         As<v3::user::ListUserStatusResponse>([](const auto& m) {
             ASSERT_EQ(m.list_size(), 1);
             // A missing record reads as an empty default, so status() can be called without a
             // check, but only has_status() tells missing from empty. The five bytes of the item
             // hold just the code 5 in field 3 and the message "x" in field 4.
             EXPECT_FALSE(m.list(0).has_status());
             EXPECT_FALSE(m.list(0).status().isonline());
             EXPECT_EQ(m.list(0).status().extra_size(), 0);
             EXPECT_EQ(m.list(0).code(), 5);
             EXPECT_EQ(m.list(0).message(), "x");
         })},
        {"find reply without user reads empty records",
         v2::user::UserFindResponse::default_instance(), "",
         As<v2::user::UserFindResponse>([](const auto& m) {
             // The same rule applies through several levels: with no user at all, each nested
             // getter returns an empty record, so the chain ends in "" or 0 and never in a null
             // pointer.
             EXPECT_FALSE(m.has_user());
             EXPECT_EQ(m.user().base().uid(), "");
             EXPECT_EQ(m.user().profile().extra_size(), 0);
             EXPECT_EQ(m.user().relationship().isfriend(), 0);
         })},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Message> m(c.prototype.New());
        ASSERT_TRUE(m->ParseFromString(FromHex(c.hex)));
        c.check(*m);
        std::unique_ptr<Message> again(c.prototype.New());
        // The second pass parses what we wrote ourselves and compares messages, not bytes.
        // Accepted forms are not always reproduced: doubles that arrived one by one under tag 19
        // go out again as a single packed 1A record.
        ASSERT_TRUE(again->ParseFromString(Serialize(*m)));
        EXPECT_TRUE(MessageDifferencer::Equals(*again, *m));
    }
}

TEST(UsersMessagesSchema, UndeclaredFieldsSurviveARoundTrip) {
    struct Case {
        const char* what;
        const Message& prototype;
        const char* in;
        const char* out;  // known fields first, then the undeclared ones in arrival order
    };
    // In the first row fields 2 and 3 are undeclared, so they move behind fields 1, 4 and 5
    // without changing their own order. In the second row the extra field sits inside the nested
    // user record and must stay there, within the same four-byte length.
    const Case cases[] = {
        {"list item with fields 2 and 3", v3::message::SessionListItem::default_instance(),
         "0A 00 12 01 78 1A 01 79 22 00 2A 00", "0A 00 22 00 2A 00 12 01 78 1A 01 79"},
        {"nested: a user record with a newer field", v2::user::UserFindResponse::default_instance(),
         "0A 04 38 01 50 09", "0A 04 38 01 50 09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Message> m(c.prototype.New());
        ASSERT_TRUE(m->ParseFromString(FromHex(c.in)));
        EXPECT_EQ(ToHex(Serialize(*m)), ToHex(FromHex(c.out)));
    }
}

TEST(UsersMessagesSchema, SessionListItemKeepsItsDeclaredFieldsBesideUnknownOnes) {
    v3::message::SessionListItem item;
    // The string holds a key with target "r2", two undeclared one-letter fields under 2 and 3, and
    // a sort record 2A 02 10 07 whose time is 7. The undeclared fields stand between the declared
    // ones, so reading has to continue past them.
    ASSERT_TRUE(item.ParseFromString(FromHex("0A 04 0A 02 72 32 12 01 78 1A 01 79 2A 02 10 07")));
    EXPECT_EQ(item.sessionkey().targetid(), "r2");
    EXPECT_EQ(item.sort().time(), 7);
    EXPECT_FALSE(item.has_last());
    // Exactly the two undeclared fields are counted. A higher number would mean that a declared
    // field had been taken for an unknown one.
    EXPECT_EQ(item.GetReflection()->GetUnknownFields(item).field_count(), 2);
}

// Both generations' status events share numbers and types: either reads the other's bytes.
TEST(UsersMessagesSchema, StatusEventCrossesGenerations) {
    v2::message::event::MessageStatusChangedEvent first;
    first.set_productid("p");
    first.set_msgid("m");
    first.set_clientmsgid("c");
    first.set_status(-1);
    first.set_sessionid("0:u1");
    (*first.mutable_sdkextra())["k"] = "v";
    v3::message::event::MessageStatusChangedEvent second;
    ASSERT_TRUE(second.ParseFromString(Serialize(first)));
    // The values alone would not show a lost field, because a number or type mismatch is silently
    // kept as unknown. A count of zero proves that each field sent has a counterpart in the second
    // generation.
    EXPECT_EQ(second.GetReflection()->GetUnknownFields(second).field_count(), 0);
    EXPECT_EQ(second.status(), -1);
    EXPECT_EQ(second.sdkextra().at("k"), "v");
    EXPECT_EQ(Serialize(second), Serialize(first));

    // The way back is checked too, since either side may be the writer. The message comparison
    // covers all six fields, including the map.
    v2::message::event::MessageStatusChangedEvent back;
    ASSERT_TRUE(back.ParseFromString(Serialize(second)));
    EXPECT_TRUE(MessageDifferencer::Equals(back, first));
}

TEST(UsersMessagesSchema, UserEventsAndControlValuesCrossGenerations) {
    // Control values: the same pair at the same numbers in both generations.
    v2::user::event::UserControlChangedEvent control;
    // One value is negative, which also checks that both generations use a matching signed
    // encoding for it.
    control.set_productid("p");
    control.set_uid("u");
    control.mutable_status()->set_message(1);
    control.mutable_status()->set_talk(-3);
    v3::user::event::UserControlChangedEvent control3;
    ASSERT_TRUE(control3.ParseFromString(Serialize(control)));
    EXPECT_EQ(control3.status().talk(), -3);
    EXPECT_EQ(Serialize(control3), Serialize(control));

    // The event's nested status record is parsed as if it were the body of a find reply. This
    // works because both put the same two values under the same numbers, so neither can be
    // renumbered alone.
    v3::user::UserControlFindResponse find3;
    ASSERT_TRUE(find3.ParseFromString(Serialize(control.status())));
    EXPECT_EQ(find3.message(), 1);

    // Connection events: the second generation's user adds an extra map at 8, which a
    // first-generation reader keeps as an unknown field and writes back.
    v3::user::event::UserConnectedEvent connected3;
    connected3.set_productid("p");
    connected3.mutable_user()->set_roleid("42");
    connected3.mutable_user()->set_serverid("1");
    (*connected3.mutable_user()->mutable_extra())["k"] = "v";
    v2::user::event::UserConnectedEvent connected;
    ASSERT_TRUE(connected.ParseFromString(Serialize(connected3)));
    EXPECT_EQ(connected.user().roleid(), "42");
    EXPECT_EQ(connected.user().serverid(), "1");
    // Equal bytes depend on the newer field having a higher number than the known ones in its
    // record. The old reader appends the unknown field 8 after them, which is where the new writer
    // had put it. A lower number would survive too, but in another position.
    EXPECT_EQ(Serialize(connected), Serialize(connected3));

    // The profile change of the second generation adds the user at 3.
    v3::user::event::UserProfileChangedEvent profile3;
    profile3.set_uid("u");
    profile3.mutable_user()->set_rolename("Ann");
    v2::user::event::UserProfileChangedEvent profile;
    ASSERT_TRUE(profile.ParseFromString(Serialize(profile3)));
    EXPECT_EQ(profile.uid(), "u");
    // The same holds here: the uid comes first and the unknown user record in field 3 is appended
    // behind it, so the bytes match. The old reader does not see the name "Ann", but passes it on.
    EXPECT_EQ(Serialize(profile), Serialize(profile3));
}

// The two generations' profile updates do not mix: the first generation's int32 gender under
// number 3 is a string field in the second, so a second-generation reader keeps it as an
// unknown field and reads neither avatar nor gender from it.
TEST(UsersMessagesSchema, ProfileUpdatesDoNotCrossGenerations) {
    v2::user::UserUpdateRequest first;
    first.set_rolename("Ann");
    first.set_gender(2);
    v3::user::UserUpdateRequest second;
    // The parse succeeds even though the types disagree. The bytes 18 02 say varint, and field 3
    // here expects a length-delimited string, so the pair is set aside instead of failing the
    // whole message.
    ASSERT_TRUE(second.ParseFromString(Serialize(first)));
    EXPECT_EQ(second.rolename(), "Ann");
    EXPECT_EQ(second.avatarurl(), "");
    // None is the enum's zero value, so this is simply the unset state. The gender 2 that was sent
    // does not reach this field, and a reader that looked only at the gender would find no sign of
    // it.
    EXPECT_EQ(second.gender(), v3::user::model::None);
    EXPECT_EQ(second.GetReflection()->GetUnknownFields(second).field_count(), 1);
    EXPECT_EQ(Serialize(second), Serialize(first));
}

// Equal searches of the two generations differ on the wire: conditions in field 2 with plain
// paging after them here, conditions in field 3 behind a page record there. Reading one
// generation's bytes with the other's type loses the conditions and misreads the paging.
TEST(UsersMessagesSchema, SearchRequestsDoNotCrossGenerations) {
    v3::search::SearchUserByConditionRequest second;
    auto* condition = second.add_conditions();
    condition->set_field("roleName");
    condition->set_operation(v3::search::CompareContains);
    condition->set_value("a");
    second.set_pageno(1);
    second.set_pagesize(20);

    v2::search::SearchUserByConditionRequest first;
    first.mutable_page()->set_pageno(1);
    first.mutable_page()->set_pagesize(20);
    auto* condition2 = first.add_conditions();
    condition2->set_field("roleName");
    condition2->set_operation(v2::search::CompareContains);
    condition2->set_value("a");

    // Both generations encode the condition itself in the same 15 (0F) bytes. Only the tag in
    // front of it and the place of the paging differ.
    const std::string cond = "0A 08 72 6F 6C 65 4E 61 6D 65 10 03 1A 01 61";
    EXPECT_EQ(ToHex(Serialize(second)), "12 0F " + cond + " 18 01 20 14");
    EXPECT_EQ(ToHex(Serialize(first)), "12 04 08 01 10 14 1A 0F " + cond);

    // No error is reported here, which makes the mix-up hard to notice. The first generation
    // expects its page record in field 2 and reads the condition there instead. The field name
    // does not fit a number and is set aside, but 10 03 fits field 2, so the comparison 3 becomes
    // a page size of 3.
    v2::search::SearchUserByConditionRequest misread;
    ASSERT_TRUE(misread.ParseFromString(Serialize(second)));
    EXPECT_EQ(misread.conditions_size(), 0);
    EXPECT_EQ(misread.page().pageno(), 0);
    EXPECT_EQ(misread.page().pagesize(), 3);  // the condition's comparison
}

TEST(UsersMessagesSchema, SessionKeysKeepTheGivenNumbers) {
    // The conversation type is passed as a plain number and 3 becomes CustomChannel. The empty
    // server id is left out, so the key goes straight from field 1 to field 3.
    const auto custom = vorn::chat::V3Keys::Session("", 3, "r2");
    EXPECT_EQ(custom.sessiontype(), v3::message::model::CustomChannel);
    EXPECT_EQ(ToHex(Serialize(custom)), "0A 02 72 32 18 03");

    // A conversation type without a protocol value (system 2, group 4) still goes out as its
    // number.
    const auto group = vorn::chat::V3Keys::Session("s", 4, "g");
    // The key is parsed again because a type without a name must survive both writing and reading.
    // The check then casts to int, as there is no enum constant to compare 4 with.
    v3::message::model::SessionKey parsed;
    ASSERT_TRUE(parsed.ParseFromString(Serialize(group)));
    EXPECT_EQ(static_cast<int>(parsed.sessiontype()), 4);
    EXPECT_EQ(parsed.serverid(), "s");

    EXPECT_EQ(ToHex(Serialize(vorn::chat::V3Keys::User("", "42"))), "12 02 34 32");
}

// The revoke callback and the trace lines print requests in the JSON form: declared names,
// defaults left out, and the application tokens of the friend requests masked, in lists too.
TEST(UsersMessagesSchema, JsonTextFormOfLiveRequests) {
    using vorn::chat::ProtoText;
    // The JSON form prints the enum's name, although the wire carries only the number 3. The empty
    // server id does not appear, so whoever reads this text must treat a missing key as the
    // default.
    v3::message::MessageRevokeRequest revoke;
    *revoke.mutable_sessionkey() = vorn::chat::V3Keys::Session("", 3, "3:r2");
    revoke.set_msgid("m1");
    EXPECT_EQ(ProtoText::ToJson(revoke),
              R"({"sessionKey":{"targetId":"3:r2","sessionType":"CustomChannel"},"msgId":"m1"})");

    // JSON names follow the schema's own spelling and are not unified: reportToVornOptions stands
    // next to channel_id. The enabled flag is false and is therefore missing from the text.
    v3::sentiment::CheckTextRequest check;
    check.set_text("hi");
    check.mutable_reporttovornoptions()->set_channel_id(5);
    EXPECT_EQ(ProtoText::ToJson(check), R"({"text":"hi","reportToVornOptions":{"channel_id":5}})");

    // Each list element is masked on its own, so the text still shows that there were two tokens
    // without showing their content. The masking must work on a copy or on the text, because the
    // same request is sent afterwards.
    v2::relationship::RSFriendApplyAgreeRequest agree;
    agree.add_acttoken("SECRET-1");
    agree.add_acttoken("SECRET-2");
    EXPECT_EQ(ProtoText::ToJson(agree), R"({"actToken":["***","***"]})");
    // The caller's request still goes out with its tokens.
    EXPECT_EQ(agree.acttoken(1), "SECRET-2");

    // The token here lies inside a list of records, next to an ordinary nested uid. The two checks
    // belong together: the token must be gone, and the uid must still be there, so blanking the
    // whole element would not pass.
    v2::relationship::RSFriendApplyListResponse pending;
    pending.add_list()->set_acttoken("SECRET-3");
    pending.mutable_list(0)->mutable_applyuser()->mutable_base()->set_uid("u1");
    const std::string text = ProtoText::ToJson(pending);
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("uid":"u1")"), std::string::npos) << text;
}

}  // namespace
