// Byte-exact wire forms of the core and model messages, as the service and
// the older clients write them.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "api/logtracer/client/v1/error.pb.h"
#include "api/logtracer/client/v1/tracer.pb.h"
#include "chat/protocol/tests/WireHex.h"
#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/channel/model/channel_model.pb.h"
#include "client/v2/dto/events.pb.h"
#include "client/v2/dto/group/model/group_model.pb.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/relationship/model/relationship_model.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "client/v2/dto/user/model/user_model.pb.h"
#include "client/v3beta/dto/auth/auth_dto.pb.h"
#include "client/v3beta/dto/group/model/group_model.pb.h"
#include "client/v3beta/dto/message/model/message_model.pb.h"
#include "client/v3beta/dto/message/model/operation.pb.h"
#include "client/v3beta/dto/product/product_dto.pb.h"
#include "client/v3beta/dto/relationship/model/relationship_model.pb.h"
#include "client/v3beta/dto/shared/api.pb.h"
#include "client/v3beta/dto/socket/socket_dto.pb.h"
#include "client/v3beta/dto/user/model/user_model.pb.h"

namespace {

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using vorn::chat::test::FromHex;
using vorn::chat::test::ToHex;

namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;
namespace lt = logtracer::client::v1;

// Chooses how strictly a row is compared. In both cases the given bytes have to parse to the built
// message; the kinds differ in what is asked of the bytes that this library writes.
enum class Check {
    // Our bytes are exactly the given ones, and those parse to the message.
    Exact,
    // The given bytes leave a map entry's default key or value out, which this
    // library writes: the given bytes parse to the message, ours parse back to it.
    MapDefaultLeftOut,
};

// One expected wire form: a recipe for the message and the bytes that belong to it. Rows are
// created at program start, but the message itself is built only when the test calls build.
struct GoldenRow {
    // Shown in the failure trace, so it should tell the rows apart.
    const char* name;
    // Makes a fresh message on each call and hands its ownership to the caller.
    std::function<std::unique_ptr<Message>()> build;
    // Borrowed text that has to outlive the table: a literal, or one of the file-level strings
    // below. An empty text means that nothing is written.
    const char* hex;
    // Exact by default, so only the rows with an omitted map default have to name a kind.
    Check check = Check::Exact;
};

// Turns a function that fills a T into a builder returning a plain Message, so rows of different
// types fit into one table. T has to be named at the call, because the generic lambdas take auto&
// and give nothing to deduce it from.
template <class T>
std::function<std::unique_ptr<Message>()> Make(std::function<void(T&)> fill) {
    // Captures fill by value, since the parameter is gone by the time the test runs the builder.
    return [fill] {
        auto message = std::make_unique<T>();
        fill(*message);
        return message;
    };
}

// A negative int32 or enum is widened to 64 bits before it is written. Split into groups of seven
// bits, -1 gives nine full groups, each FF with the continuation bit, and one last bit, 01.
constexpr const char* kMinusOne = "FF FF FF FF FF FF FF FF FF 01";

// Puts the tag in front of the ten bytes, so "08" gives the text for field 1 holding -1. The tag
// has to be that of a varint field.
std::string Neg(const char* tag) {
    return std::string(tag) + " " + kMinusOne;
}

// Rows whose text is built at run time keep their storage here.
const std::string kNegCode = Neg("08");
// The table keeps c_str() pointers into these strings. They are defined above it because objects
// in one file are initialized in order of definition, and they are const so that the pointers stay
// valid.
const std::string kNegHeartbeat = Neg("18");
const std::string kNegLevel = Neg("18");
const std::string kNegGender = Neg("38");
// 70 is 14 * 8 + 0, the tag of field 14 as a varint; the other tags here are built the same way.
const std::string kNegCategory = Neg("70");
const std::string kNegFsv = Neg("30");
const std::string kNegStatus = Neg("60");
const std::string kNegVisible = Neg("18");
const std::string kNegApplyCode = Neg("18");
// The same text as the login gender below: both records have gender in field 5, but each keeps its
// own constant.
const std::string kNegV3Gender = Neg("28");
const std::string kNegBlockTime = Neg("10");
const std::string kNegV3LoginGender = Neg("28");

// To read a row: a tag is the field number times 8 plus the wire type, 0 for a varint, 1 for eight
// fixed bytes and 2 for a length followed by that many bytes. Fields appear in number order, and
// unset ones leave no trace. The constants above have to be initialized before this table.
const GoldenRow kRows[] = {
    // Envelopes (v2).
    {"stamped base before login", Make<v2::APIRequest>([](auto& m) { m.set_productid("p1"); }),
     "0A 02 70 31"},
    {"stamped base after login", Make<v2::APIRequest>([](auto& m) {
         // The server id is a text even when it looks like a number, so "7" is written as 12 01 37
         // and not as a varint.
         m.set_productid("p1");
         m.set_serverid("7");
     }),
     "0A 02 70 31 12 01 37"},
    {"base as field 1 of a request", Make<v2::product::ProductConfigRequest>([](auto& m) {
         // The same seven bytes as in the row above, now wrapped as field 1: 0A, then the length
         // 07.
         m.mutable_base()->set_productid("p1");
         m.mutable_base()->set_serverid("7");
     }),
     "0A 07 0A 02 70 31 12 01 37"},
    {"empty base is still written",
     Make<v2::product::ProductConfigRequest>([](auto& m) { m.mutable_base(); }), "0A 00"},
    {"request without base", Make<v2::product::ProductChannelListRequest>([](auto&) {}), ""},
    {"success reply with version", Make<v2::APIResult>([](auto& m) {
         // 2000 is 15 * 128 + 80. The low group comes first with its continuation bit, 80 + 128 =
         // D0, followed by 0F.
         m.set_code(2000);
         m.set_msg("ok");
         m.mutable_meta()->set_version("v1");
     }),
     "08 D0 0F 12 02 6F 6B 22 04 12 02 76 31"},
    {"present empty meta", Make<v2::APIResult>([](auto& m) { m.mutable_meta(); }), "22 00"},
    {"negative code takes ten bytes", Make<v2::APIResult>([](auto& m) { m.set_code(-1); }),
     kNegCode.c_str()},
    {"envelope field with empty value",
     Make<v2::APIRequest>([](auto& m) { (*m.mutable_fields())["k"] = ""; }), "4A 03 0A 01 6B",
     Check::MapDefaultLeftOut},
    {"command payload entry", Make<v2::Command>([](auto& m) {
         // The text has 11 characters, hence 0A 0B. A map entry is a small record of its own: 1A
         // 06 wraps the key 0A 01 61 and the value 12 01 62.
         m.set_command("VTC:KickOff");
         (*m.mutable_payload())["a"] = "b";
     }),
     "0A 0B 56 54 43 3A 4B 69 63 6B 4F 66 66 1A 06 0A 01 61 12 01 62"},
    {"empty record", Make<v2::Empty>([](auto&) {}), ""},
    {"page 0 of 20", Make<v2::PageRequest>([](auto& m) { m.set_pagesize(20); }), "10 14"},

    // Envelopes (v3beta).
    {"v3beta stamped base", Make<v3::shared::APIRequest>([](auto& m) { m.set_productid("p1"); }),
     "0A 02 70 31"},
    {"v3beta base as field 1", Make<v3::product::ProductConfigRequest>([](auto& m) {
         // Without a server id the base is only four bytes long, so its length byte is 04.
         m.mutable_base()->set_productid("p1");
     }),
     "0A 04 0A 02 70 31"},
    {"v3beta reply envelope", Make<v3::shared::APIResult>([](auto& m) {
         // The same bytes as the v2 success reply, as a reader of either generation expects.
         m.set_code(2000);
         m.set_msg("ok");
         m.mutable_meta()->set_version("v1");
     }),
     "08 D0 0F 12 02 6F 6B 22 04 12 02 76 31"},
    {"v3beta envelope field with empty key",
     Make<v3::shared::APIRequest>([](auto& m) { (*m.mutable_fields())[""] = "v"; }),
     "22 03 12 01 76", Check::MapDefaultLeftOut},

    // Custom events and channels.
    {"channel with title only",
     Make<v2::channel::model::ChannelSimple>([](auto& m) { m.set_title("t"); }), "12 01 74"},
    {"custom event without content", Make<v2::CustomEvent>([](auto&) {}), ""},

    // Realtime socket (v2).
    {"socket login with compression", Make<v2::AuthRequest>([](auto& m) {
         // Compress is key 0. The given bytes leave that key out, 22 06 12 04 and the text,
         // whereas this library writes it as 22 08 08 00 12 04 and the text; hence the looser
         // check.
         m.set_productid("p1");
         m.set_serverid("7");
         m.set_token("tk");
         (*m.mutable_option())[v2::AuthRequest::Compress] = "gzip";
     }),
     "0A 02 70 31 12 01 37 1A 02 74 6B 22 06 12 04 67 7A 69 70", Check::MapDefaultLeftOut},
    {"socket login without compression", Make<v2::AuthRequest>([](auto& m) {
         // Without compression the map stays empty and field 4 is missing altogether; there is no
         // entry with an empty value.
         m.set_productid("p1");
         m.set_serverid("7");
         m.set_token("tk");
     }),
     "0A 02 70 31 12 01 37 1A 02 74 6B"},
    {"socket login without server id or token",
     Make<v2::AuthRequest>([](auto& m) { m.set_productid("p1"); }), "0A 02 70 31"},
    {"heartbeat body", Make<v2::HeartbeatRequest>([](auto&) {}), ""},
    {"heartbeat reply time",
     Make<v2::HeartbeatResponse>([](auto& m) { m.set_time(1700000000000); }),
     "08 80 D0 95 FF BC 31"},
    {"heartbeat reply at default", Make<v2::HeartbeatResponse>([](auto&) {}), ""},
    {"socket login reply negative heartbeat",
     Make<v2::AuthResponse>([](auto& m) { m.set_heartbeat(-1); }), kNegHeartbeat.c_str()},
    {"room join", Make<v2::RoomJoinRequest>([](auto& m) { m.set_roomid("g1"); }), "0A 02 67 31"},
    {"room quit", Make<v2::RoomQuitRequest>([](auto& m) { m.set_roomid("g1"); }), "0A 02 67 31"},
    {"room join reply", Make<v2::RoomJoinResponse>([](auto&) {}), ""},
    {"room quit reply", Make<v2::RoomQuiteResponse>([](auto&) {}), ""},

    // Realtime socket (v3beta).
    {"v3beta heartbeat reply time",
     Make<v3::socket::HeartbeatResponse>([](auto& m) { m.set_time(1700000000000); }),
     "08 80 D0 95 FF BC 31"},
    {"v3beta compress option", Make<v3::socket::AuthRequest>([](auto& m) {
         (*m.mutable_option())[v3::socket::AuthRequest::Compress] = "gzip";
     }),
     "22 06 12 04 67 7A 69 70", Check::MapDefaultLeftOut},
    {"v3beta heartbeat body", Make<v3::socket::HeartbeatRequest>([](auto&) {}), ""},

    // Log report.
    {"log report without items", Make<lt::LogReportRequest>([](auto& m) { m.set_device_id("d"); }),
     "0A 01 64"},
    {"log report items in order", Make<lt::LogReportRequest>([](auto& m) {
         // Each item is a separate 12 record, written in the order it was added. The first holds
         // only a timestamp, 08 01, and the second only a level, 18 03.
         m.set_device_id("d");
         m.add_items()->set_timestamp(1);
         m.add_items()->set_level(lt::LEVEL_ERROR);
     }),
     "0A 01 64 12 02 08 01 12 02 18 03"},
    {"log item", Make<lt::LogReportItem>([](auto& m) {
         // 300 is 2 * 128 + 44, so it is written as AC 02: 44 with the continuation bit, then 2.
         m.set_timestamp(300);
         // Warn is 2 and is written. Info is 0, so the row below stays empty, and a reader cannot
         // tell an info item from one whose level was not set.
         m.set_level(lt::LEVEL_WARN);
     }),
     "08 AC 02 18 02"},
    {"log item at info level",
     Make<lt::LogReportItem>([](auto& m) { m.set_level(lt::LEVEL_INFO); }), ""},
    {"log level outside the enum",
     Make<lt::LogReportItem>([](auto& m) { m.set_level(static_cast<lt::LogLevel>(7)); }), "18 07"},
    {"negative log level",
     Make<lt::LogReportItem>([](auto& m) { m.set_level(static_cast<lt::LogLevel>(-1)); }),
     kNegLevel.c_str()},
    {"log report reply", Make<lt::LogReportResponse>([](auto&) {}), ""},
    {"tracer error metadata", Make<lt::Error>([](auto& m) { (*m.mutable_metadata())["a"] = "b"; }),
     "22 06 0A 01 61 12 01 62"},

    // User model (v2).
    {"short user", Make<v2::user::model::UserSimple>([](auto& m) {
         // The tags 0A, 28 and 3A are fields 1, 5 and 7; the unset texts between them leave no gap
         // in the bytes.
         m.set_uid("a");
         m.set_gender(1);
         m.set_serverid("s");
     }),
     "0A 01 61 28 01 3A 01 73"},
    {"user with empty base", Make<v2::user::model::User>([](auto& m) { m.mutable_base(); }),
     "0A 00"},
    {"user without base", Make<v2::user::model::User>([](auto&) {}), ""},
    {"packed location", Make<v2::user::model::UserProfile>([](auto& m) {
         // Numbers in a repeated field are packed: one tag, the length 10 (sixteen bytes), then
         // both doubles with the low byte first, so 1.0 ends in F0 3F.
         m.add_location(1.0);
         m.add_location(2.0);
     }),
     "1A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 40"},
    {"tags keep empty texts", Make<v2::user::model::UserProfile>([](auto& m) {
         // Elements of a list are written even when empty, as 0A 00. A single text field would
         // vanish, but dropping an element would shift the ones behind it.
         m.add_tags("");
         m.add_tags("x");
     }),
     "0A 00 0A 01 78"},
    {"profile extra",
     Make<v2::user::model::UserProfile>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
     "5A 06 0A 01 6B 12 01 76"},
    {"online state with extra", Make<v2::user::model::UserStatus>([](auto& m) {
         // In this record the extra map is field 3, so its entry opens with 1A; the profile above
         // has its own in field 11, with 5A.
         m.set_status(1);
         (*m.mutable_extra())["k"] = "v";
     }),
     "08 01 1A 06 0A 01 6B 12 01 76"},
    {"negative gender", Make<v2::user::model::UserBase>([](auto& m) { m.set_gender(-1); }),
     kNegGender.c_str()},
    {"switch outside the enum", Make<v2::user::model::UserSettings>([](auto& m) {
         // The enum has no name for 2, but proto3 enums are open, so the number is kept and
         // written. Code that reads a switch has to expect values beyond the named ones.
         m.set_positioned(v2::SwitchYes);
         m.set_assetsopened(static_cast<v2::SwitchOptions>(2));
     }),
     "08 01 10 02"},
    {"switch 7 is kept", Make<v2::user::model::UserSettings>([](auto& m) {
         m.set_positioned(static_cast<v2::SwitchOptions>(7));
     }),
     "08 07"},
    {"switches off",
     Make<v2::user::model::UserSettings>([](auto& m) { m.set_positioned(v2::SwitchNo); }), ""},

    // Group model (v2).
    {"group with category only", Make<v2::group::model::Group>([](auto& m) { m.set_category(1); }),
     "70 01"},
    {"group counts", Make<v2::group::model::GroupData>([](auto& m) {
         // The group id is field 1 here, and the two counts follow as fields 2 and 3.
         m.set_groupid("g1");
         m.set_usercount(5);
         m.set_onlinecount(2);
     }),
     "0A 02 67 31 10 05 18 02"},
    {"group counts at default", Make<v2::group::model::GroupData>([](auto&) {}), ""},
    {"group extra", Make<v2::group::model::Group>([](auto& m) { (*m.mutable_extra())["a"] = "b"; }),
     "6A 06 0A 01 61 12 01 62"},
    {"group tags 1 to 14", Make<v2::group::model::Group>([](auto& m) {
         // Nearly every field gets a value of its own, so two swapped tags would change the bytes.
         // Setters run in number order only for readability; the output order does not depend on
         // it.
         m.set_groupid("a");
         m.set_productid("b");
         m.set_serverid("c");
         m.set_creator("d");
         m.set_owner("e");
         m.set_createtime(1);
         m.set_type("f");
         m.set_title("g");
         m.set_maxnum(2);
         m.set_floatnum(3);
         m.set_customid("h");
         m.set_iconurl("i");
         (*m.mutable_extra())["j"] = "k";
         // 70 04 is field 14, the last one in this row, and comes after the extra map in field 13.
         m.set_category(4);
     }),
     "0A 01 61 12 01 62 1A 01 63 22 01 64 2A 01 65 30 01 3A 01 66 42 01 67 48 02 50 03 5A 01 68 62 "
     "01 69 "
     "6A 06 0A 01 6A 12 01 6B 70 04"},
    {"negative category", Make<v2::group::model::Group>([](auto& m) { m.set_category(-1); }),
     kNegCategory.c_str()},

    // Product (v2).
    {"channel with switches all off",
     Make<v2::product::model::ProductChannel>([](auto& m) { m.mutable_message(); }), "2A 00"},
    {"switch tags", Make<v2::product::model::ProductMessageConfig>([](auto& m) {
         // Fields 1, 9 and 10: 08 01, 48 05 and 50 01. The fields between them are unset and
         // missing.
         m.set_uic(1);
         m.set_msgfreq(5);
         m.set_allowusersend(1);
     }),
     "08 01 48 05 50 01"},
    {"compression on",
     Make<v2::product::model::ProductOption>([](auto& m) { m.set_compressenabled(1); }), "08 01"},
    {"compression 2 is kept",
     Make<v2::product::model::ProductOption>([](auto& m) { m.set_compressenabled(2); }), "08 02"},
    {"node addresses", Make<v2::product::model::ProductNodeConfig>([](auto& m) {
         // The address "h:1" is three bytes, 68 3A 31, and the port is part of the text.
         m.set_address("h:1");
         m.set_wsaddress("w");
     }),
     "0A 03 68 3A 31 12 01 77"},
    {"channel fields", Make<v2::product::model::ProductChannel>([](auto& m) {
         // The bytes start with 12, because field 1, the session type, is not set in this row.
         m.set_channeltype("c");
         m.set_title("t");
         m.set_iconurl("i");
     }),
     "12 01 63 1A 01 74 22 01 69"},
    {"product group and menu varints",
     Make<v2::product::model::ProductGroup>([](auto& m) { m.set_maxnum(300); }), "20 AC 02"},
    {"menu fixed and sort", Make<v2::product::model::ProductMenu>([](auto& m) {
         // 40 is field 8 and 48 is field 9, both still one-byte tags.
         m.set_fixed(1);
         m.set_sort(2);
     }),
     "40 01 48 02"},
    {"config reply order", Make<v2::product::ProductConfigResponse>([](auto& m) {
         // The records for node and options are touched but empty, so they appear as 12 00 and 22
         // 00. Calling mutable_ is enough to make a sub-record present.
         m.set_time(1);
         m.mutable_node();
         m.add_channels()->set_sessiontype(1);
         // An added channel with nothing set is still written, as 1A 00, so the reader sees two
         // channels.
         m.add_channels();
         m.mutable_option();
     }),
     "08 01 12 00 1A 02 08 01 1A 00 22 00"},
    {"channel list", Make<v2::product::ProductChannelListResponse>([](auto& m) {
         // The first entry is 0A 03 around the title 1A 01 61; the second is empty and keeps its
         // place as 0A 00.
         m.add_list()->set_title("a");
         m.add_list();
     }),
     "0A 03 1A 01 61 0A 00"},
    {"empty channel list", Make<v2::product::ProductChannelListResponse>([](auto&) {}), ""},
    {"menu entry", Make<v2::product::ProductMenuResponse>([](auto& m) {
         // Menu, group, visible and channels take the numbers 1 to 4, so three empty records
         // surround the single varint 18 01.
         m.mutable_menu();
         m.mutable_group();
         m.set_visible(1);
         m.add_channels();
     }),
     "0A 00 12 00 18 01 22 00"},
    {"negative visible", Make<v2::product::ProductMenuResponse>([](auto& m) { m.set_visible(-1); }),
     kNegVisible.c_str()},

    // Role login (v2).
    {"role login by r1 on s1", Make<v2::auth::RoleLoginRequest>([](auto& m) {
         // The row has no base, so it begins with field 2. The name has ten characters, which
         // gives the length 0A; fsv is field 6 (30 01) and the server id field 9 (4A).
         m.set_roleid("r1");
         m.set_rolename("RoleID: r1");
         m.set_gender(1);
         m.set_fsv(1);
         m.set_serverid("s1");
     }),
     "12 02 72 31 1A 0A 52 6F 6C 65 49 44 3A 20 72 31 20 01 30 01 4A 02 73 31"},
    {"negative friendship version",
     Make<v2::auth::RoleLoginRequest>([](auto& m) { m.set_fsv(-1); }), kNegFsv.c_str()},
    {"login extra then auth", Make<v2::auth::RoleLoginRequest>([](auto& m) {
         (*m.mutable_extra())["k"] = "v";
         // Present but empty, so 42 00 follows the extra map; a reader sees that auth was sent,
         // though without any data.
         m.mutable_auth();
     }),
     "3A 06 0A 01 6B 12 01 76 42 00"},
    {"auth data order", Make<v2::auth::RoleLoginRequest::AuthData>([](auto& m) {
         // The timestamp is the only varint, 18 01, between texts; the texts differ so that a swap
         // would show.
         m.set_customtoken("c");
         m.set_sign("s");
         m.set_timestamp(1);
         m.set_nonce("n");
     }),
     "0A 01 63 12 01 73 18 01 22 01 6E"},
    {"login reply order", Make<v2::auth::AuthResponse>([](auto& m) {
         // An empty user is written as 1A 00, which a reader takes as a user that is present, not
         // as no user.
         m.set_uid("u");
         m.set_token("t");
         m.mutable_user();
     }),
     "0A 01 75 12 01 74 1A 00"},
    {"code login", Make<v2::auth::AuthCodeLoginRequest>([](auto& m) {
         // The base is empty here but present, so the code in field 2 comes after 0A 00.
         m.mutable_base();
         m.set_authcode("c");
     }),
     "0A 00 12 01 63"},

    // Message model (v2).
    {"session key in number order", Make<v2::message::model::SessionKey>([](auto& m) {
         // The server id is set first but written second: the target is field 1 and the server
         // field 2. Bytes follow the field numbers, not the order of the calls.
         m.set_serverid("1");
         m.set_targetid("2");
         m.set_sessiontype(v2::message::model::Group);
     }),
     "0A 01 32 12 01 31 18 01"},
    {"session type outside the enum", Make<v2::message::model::SessionKey>([](auto& m) {
         // 4 has no name in the enum and is still written as it is.
         m.set_sessiontype(static_cast<v2::message::model::SessionType>(4));
     }),
     "18 04"},
    {"message maps between 9 and 12", Make<v2::message::model::Message>([](auto& m) {
         // The sender is field 9, the payload map 10, the other map 11 and the status 12, so the
         // maps stand between plain fields in the output. One entry per map keeps the bytes
         // predictable, as the order of entries within a map is not fixed.
         m.mutable_fromuser()->set_uid("u");
         (*m.mutable_payload())["a"] = "b";
         (*m.mutable_sdkextra())["c"] = "d";
         m.set_status(1);
         m.set_prevmsgid("Last");
     }),
     "4A 03 0A 01 75 52 06 0A 01 61 12 01 62 5A 06 0A 01 63 12 01 64 60 01 6A 04 4C 61 73 74"},
    {"failed message status", Make<v2::message::model::Message>([](auto& m) { m.set_status(-1); }),
     kNegStatus.c_str()},
    {"message with empty sub-records", Make<v2::message::model::Message>([](auto& m) {
         // 1A, 4A and 7A are fields 3, 9 and 15. Each present but empty record costs two bytes.
         m.mutable_session();
         m.mutable_fromuser();
         m.mutable_sessionkey();
     }),
     "1A 00 4A 00 7A 00"},
    {"notify type -2", Make<v2::message::model::Notify>([](auto& m) { m.set_notifytype(-2); }),
     "08 FE FF FF FF FF FF FF FF FF 01"},
    {"notify with empty group",
     Make<v2::message::model::Notify>([](auto& m) { m.mutable_group(); }), "2A 00"},
    {"notify maps under 9 and 10", Make<v2::message::model::Notify>([](auto& m) {
         // In the notify the two maps are fields 9 and 10, one lower than in the message above, so
         // the tags are 4A and 52 instead of 52 and 5A.
         m.set_data("{}");
         (*m.mutable_payload())["a"] = "b";
         (*m.mutable_sdkextra())["c"] = "d";
     }),
     "3A 02 7B 7D 4A 06 0A 01 61 12 01 62 52 06 0A 01 63 12 01 64"},
    {"conversation with empty last and sort", Make<v2::message::model::UserSession>([](auto& m) {
         // Fields 2 and 11. Both are present without content, so a reader finds a last message and
         // a sort record that hold only defaults.
         m.mutable_last();
         m.mutable_sort();
     }),
     "12 00 5A 00"},
    {"pin disabled", Make<v2::message::model::UserSessionSort>([](auto& m) {
         // Disable is 0, the default, so nothing is written and a disabled pin looks the same as
         // one that was not set.
         m.set_status(v2::message::model::UserSessionSort::Disable);
     }),
     ""},
    {"pin enabled", Make<v2::message::model::UserSessionSort>([](auto& m) {
         m.set_status(v2::message::model::UserSessionSort::Enable);
     }),
     "08 01"},
    {"pin state outside the enum", Make<v2::message::model::UserSessionSort>([](auto& m) {
         m.set_status(static_cast<v2::message::model::UserSessionSort::Status>(2));
     }),
     "08 02"},
    {"message remind",
     Make<v2::message::model::MessageRemind>([](auto& m) { m.set_sessionid("0:u1"); }),
     "0A 04 30 3A 75 31"},
    {"empty message remind", Make<v2::message::model::MessageRemind>([](auto&) {}), ""},
    {"package list in order", Make<v2::message::model::MessagePackage>([](auto& m) {
         // Both entries are whole messages holding just their id in field 4, 22 01 61 and 22 01
         // 62, in the order they were added.
         m.add_list()->set_msgid("a");
         m.add_list()->set_msgid("b");
     }),
     "1A 03 22 01 61 1A 03 22 01 62"},

    // Relationship model (v2).
    {"apply user order", Make<v2::relationship::model::ApplyUser>([](auto& m) {
         // The online and blocked flags are numbers here, written as 18 01 and 20 01 after the two
         // empty records.
         m.mutable_base();
         m.mutable_profile();
         m.set_isonline(1);
         m.set_blocked(1);
     }),
     "0A 00 12 00 18 01 20 01"},
    {"apply result negative code",
     Make<v2::relationship::model::ApplyResult>([](auto& m) { m.set_code(-1); }),
     kNegApplyCode.c_str()},
    {"relationship flags", Make<v2::relationship::model::UserRSData>([](auto& m) {
         // The values 1 to 5 are not meant as real flags: being different, they show which value
         // went under which tag.
         m.set_blocked(1);
         m.set_blockedtime(2);
         m.set_isfriend(3);
         m.set_friendtime(4);
         m.set_isthirdfriend(5);
         (*m.mutable_extra())["k"] = "v";
     }),
     "08 01 10 02 18 03 20 04 28 05 32 06 0A 01 6B 12 01 76"},
    {"friend request with empty applicant",
     Make<v2::relationship::model::RSFriendApply>([](auto& m) {
         // The token is field 6 (32) and the applicant field 9 (4A). The applicant is present but
         // says nothing about the user.
         m.set_acttoken("t");
         m.mutable_applyuser();
     }),
     "32 01 74 4A 00"},
    {"friend request tags", Make<v2::relationship::model::RSFriendApply>([](auto& m) {
         // Covers the tags 1 to 9 in one row. The applicant comes last as 4A 02 18 01, a two-byte
         // record with only the online flag.
         m.set_applyid("a");
         m.set_createtime(1);
         m.set_uid("u");
         m.set_applyuid("v");
         m.set_productid("p");
         m.set_acttoken("t");
         m.set_status(2);
         m.set_expiredtime(3);
         m.mutable_applyuser()->set_isonline(1);
     }),
     "0A 01 61 10 01 1A 01 75 22 01 76 2A 01 70 32 01 74 38 02 40 03 4A 02 18 01"},
    {"apply result order", Make<v2::relationship::model::ApplyResult>([](auto& m) {
         // The code is field 3 here, behind the two texts, whereas in the reply envelope it is
         // field 1.
         m.set_acttoken("t");
         m.set_msg("m");
         m.set_code(2000);
     }),
     "0A 01 74 12 01 6D 18 D0 0F"},
    {"relationship flags at default", Make<v2::relationship::model::UserRSData>([](auto&) {}), ""},

    // User model (v3beta).
    {"user key", Make<v3::user::model::UserKey>([](auto& m) {
         // In the user key the server is field 1 and the role field 2. The session key has it the
         // other way round, target first, so the two cannot be read as each other.
         m.set_serverid("1");
         m.set_roleid("2");
     }),
     "0A 01 31 12 01 32"},
    {"user key without server", Make<v3::user::model::UserKey>([](auto& m) { m.set_roleid("2"); }),
     "12 01 32"},
    {"v3beta user with key and gender", Make<v3::user::model::User>([](auto& m) {
         // Both calls return the same record, creating it the first time, so the key is written
         // once as 12 06 with both texts inside.
         m.mutable_userkey()->set_serverid("1");
         m.mutable_userkey()->set_roleid("2");
         m.set_gender(v3::user::model::Female);
     }),
     "12 06 0A 01 31 12 01 32 28 02"},
    {"v3beta user with empty key",
     Make<v3::user::model::User>([](auto& m) { m.mutable_userkey(); }), "12 00"},
    {"online", Make<v3::user::model::UserStatus>([](auto& m) { m.set_isonline(true); }), "08 01"},
    {"offline", Make<v3::user::model::UserStatus>([](auto& m) { m.set_isonline(false); }), ""},
    {"v3beta short user extra",
     Make<v3::user::model::UserSimple>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
     "42 06 0A 01 6B 12 01 76"},
    {"v3beta user extra",
     Make<v3::user::model::User>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
     "3A 06 0A 01 6B 12 01 76"},
    {"v3beta online state extra",
     Make<v3::user::model::UserStatus>([](auto& m) { (*m.mutable_extra())["k"] = "v"; }),
     "1A 06 0A 01 6B 12 01 76"},
    {"gender outside the enum", Make<v3::user::model::User>([](auto& m) {
         // This gender is an enum, yet an unnamed number such as 3 is kept and written like any
         // other.
         m.set_gender(static_cast<v3::user::model::Gender>(3));
     }),
     "28 03"},
    {"negative v3beta gender", Make<v3::user::model::User>([](auto& m) {
         // Enums are written like an int32, so -1 takes the full ten bytes here too.
         m.set_gender(static_cast<v3::user::model::Gender>(-1));
     }),
     kNegV3Gender.c_str()},

    // Message model and operations (v3beta).
    {"v3beta session key in number order", Make<v3::message::model::SessionKey>([](auto& m) {
         // The same bytes as the v2 key, with Group as 1 in both generations.
         m.set_serverid("1");
         m.set_targetid("2");
         m.set_sessiontype(v3::message::model::Group);
     }),
     "0A 01 32 12 01 31 18 01"},
    {"single-chat key has no type", Make<v3::message::model::SessionKey>([](auto& m) {
         // Person is 0 and therefore not written, so a key without field 3 means a single chat.
         m.set_serverid("s");
         m.set_targetid("r");
         m.set_sessiontype(v3::message::model::Person);
     }),
     "0A 01 72 12 01 73"},
    {"custom-channel key has no server", Make<v3::message::model::SessionKey>([](auto& m) {
         // With no server set, the target is followed directly by the type, 18 03.
         m.set_targetid("r");
         m.set_sessiontype(v3::message::model::CustomChannel);
     }),
     "0A 01 72 18 03"},
    {"v3beta message maps between 9 and 12", Make<v3::message::model::Message>([](auto& m) {
         m.mutable_fromuser()->set_uid("u");
         (*m.mutable_payload())["a"] = "b";
         (*m.mutable_sdkextra())["c"] = "d";
         // After the tag 60 come the ten bytes of -1. They are spelled out in the row, as the text
         // has other fields in front.
         m.set_status(-1);
     }),
     "4A 03 0A 01 75 52 06 0A 01 61 12 01 62 5A 06 0A 01 63 12 01 64 60 FF FF FF FF FF FF FF FF FF "
     "01"},
    {"v3beta message with empty sub-records", Make<v3::message::model::Message>([](auto& m) {
         // The same bytes as the v2 row with empty sub-records, so presence carries over between
         // the generations as well.
         m.mutable_session();
         m.mutable_fromuser();
         m.mutable_sessionkey();
     }),
     "1A 00 4A 00 7A 00"},
    {"v3beta pin disabled", Make<v3::message::model::UserSessionSort>([](auto&) {}), ""},
    {"v3beta notify", Make<v3::message::model::Notify>([](auto& m) {
         // The type is followed directly by fields 6 and 7, 32 and 3A; the numbers of the maps, 9
         // and 10, match those of the v2 notify.
         m.set_notifytype(1);
         m.set_eventtype("e");
         m.set_data("d");
         (*m.mutable_payload())["a"] = "b";
         (*m.mutable_sdkextra())["c"] = "d";
     }),
     "08 01 32 01 65 3A 01 64 4A 06 0A 01 61 12 01 62 52 06 0A 01 63 12 01 64"},
    {"v3beta command payload",
     Make<v3::message::model::Command>([](auto& m) { (*m.mutable_payload())["a"] = "b"; }),
     "1A 06 0A 01 61 12 01 62"},
    {"v3beta package list", Make<v3::message::model::MessagePackage>([](auto& m) {
         // The empty message comes first and is written as 1A 00, so "b" remains the second
         // element.
         m.add_list();
         m.add_list()->set_msgid("b");
     }),
     "1A 00 1A 03 22 01 62"},
    {"v3beta operation records at default", Make<v3::message::model::Event>([](auto&) {}), ""},

    // Group, relationship, product and login (v3beta).
    {"room counts", Make<v3::group::model::GroupStats>([](auto& m) {
         // The counts keep the numbers 2 and 3 of the v2 group counts, but no id goes in front of
         // them.
         m.set_usercount(5);
         m.set_onlinecount(2);
     }),
     "10 05 18 02"},
    {"room with empty key", Make<v3::group::model::Group>([](auto& m) { m.mutable_groupkey(); }),
     "12 00"},
    {"chat-room category", Make<v3::group::model::Group>([](auto& m) {
         // The chat room is category 0, so setting it leaves no bytes, and a missing category
         // reads as a chat room.
         m.set_category(v3::group::model::CategoryChatRoom);
     }),
     ""},
    {"group category", Make<v3::group::model::Group>([](auto& m) {
         // Category is field 3 here (18 01), while the v2 group has it in field 14.
         m.set_category(v3::group::model::CategoryGroup);
     }),
     "18 01"},
    {"room extra", Make<v3::group::model::Group>([](auto& m) { (*m.mutable_extra())["a"] = "b"; }),
     "3A 06 0A 01 61 12 01 62"},
    {"short group extra",
     Make<v3::group::model::GroupSimple>([](auto& m) { (*m.mutable_extra())["a"] = "b"; }),
     "42 06 0A 01 61 12 01 62"},
    {"friendship", Make<v3::relationship::model::UserFriend>([](auto& m) {
         // The extra map is field 3, directly behind the friend time 10 01.
         m.set_uid("u");
         m.set_friendtime(1);
         (*m.mutable_extra())["a"] = "b";
     }),
     "0A 01 75 10 01 1A 06 0A 01 61 12 01 62"},
    {"negative block time",
     Make<v3::relationship::model::UserBlocked>([](auto& m) { m.set_blocktime(-1); }),
     kNegBlockTime.c_str()},
    {"v3beta config reply order", Make<v3::product::ProductConfigResponse>([](auto& m) {
         // The options are field 3 here, so an empty record gives 1A 00. The v2 reply has its
         // channels under that tag and its options under 22.
         m.set_time(1);
         m.mutable_node();
         m.mutable_option();
     }),
     "08 01 12 00 1A 00"},
    {"v3beta node and option",
     Make<v3::product::model::ProductOption>([](auto& m) { m.set_compressenabled(1); }), "08 01"},
    {"v3beta role login order", Make<v3::auth::RoleLoginRequest>([](auto& m) {
         // The avatar is field 4 (22 01 61) and gender field 5 (28 01). The v2 login has gender in
         // field 4, so bytes for one must not be sent to the other.
         m.mutable_base();
         m.mutable_userkey();
         m.set_rolename("n");
         m.set_avatarurl("a");
         m.set_gender(v3::user::model::Male);
         (*m.mutable_extra())["k"] = "v";
     }),
     "0A 00 12 00 1A 01 6E 22 01 61 28 01 32 06 0A 01 6B 12 01 76"},
    {"v3beta negative login gender", Make<v3::auth::RoleLoginRequest>([](auto& m) {
         m.set_gender(static_cast<v3::user::model::Gender>(-1));
     }),
     kNegV3LoginGender.c_str()},
    {"v3beta login reply", Make<v3::auth::LoginResponse>([](auto& m) {
         // The token is field 1 and the user field 2. The v2 login reply starts with the uid,
         // which moves both up by one.
         m.set_token("t");
         m.mutable_user();
     }),
     "0A 01 74 12 00"},
    {"v3beta code login", Make<v3::auth::AuthCodeLoginRequest>([](auto& m) {
         // The same bytes as the v2 code login, with the base present but empty.
         m.mutable_base();
         m.set_authcode("c");
     }),
     "0A 00 12 01 63"},
};

TEST(SchemaGolden, WireBytesTable) {
    // Each row is checked from both sides: the given bytes are read and compared with the built
    // message, and the built message is written and compared with the given bytes.
    for (const GoldenRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Message> expected = row.build();
        const std::string given = FromHex(row.hex);
        const std::string ours = expected->SerializeAsString();

        // New() makes an empty message of the row's own type, so the loop needs no knowledge of
        // the concrete class.
        std::unique_ptr<Message> fromGiven(expected->New());
        ASSERT_TRUE(fromGiven->ParseFromString(given));
        EXPECT_TRUE(MessageDifferencer::Equals(*fromGiven, *expected)) << fromGiven->DebugString();

        if (row.check == Check::Exact) {
            // Both sides go through ToHex, so line breaks and spacing in the table do not matter,
            // and a failure prints readable bytes.
            EXPECT_EQ(ToHex(ours), ToHex(given));
        } else {
            // The looser check is allowed only while the bytes really differ. If the library
            // stopped writing the default key or value, the row would fail here and could become
            // an exact one.
            EXPECT_NE(ToHex(ours), ToHex(given)) << "row no longer needs the map-entry exception";
            std::unique_ptr<Message> fromOurs(expected->New());
            // As the bytes differ, reading our own back is what proves that they still carry the
            // same content.
            ASSERT_TRUE(fromOurs->ParseFromString(ours));
            EXPECT_TRUE(MessageDifferencer::Equals(*fromOurs, *expected));
        }
    }
}

// The switch-update record belongs to the user request file.
TEST(SchemaGolden, SwitchUpdateNoneTravelsOnlyWhenWritten) {
    // The type is found by name and handled through reflection, so this test needs no generated
    // header for it.
    const auto* type = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
        "zezedu.client.v2.dto.user.UserSettingsUpdateModel");
    ASSERT_NE(type, nullptr);
    std::unique_ptr<Message> update(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
    const auto* positioned = type->FindFieldByNumber(1);
    ASSERT_NE(positioned, nullptr);
    // enum_type() is null for a field that is not an enum, so this guards the name check that
    // follows.
    ASSERT_NE(positioned->enum_type(), nullptr);
    EXPECT_EQ(positioned->enum_type()->full_name(), "zezedu.client.v2.dto.SwitchUpdateOptions");
    EXPECT_EQ(update->SerializeAsString(), "");
    // An untouched field reads as 0 although nothing was written, so leaving it out tells the
    // reader "no" and not "none".
    EXPECT_EQ(update->GetReflection()->GetEnumValue(*update, positioned), 0);  // SwitchUpdateNo
    // SetEnumValue takes the plain number. Because 2 is not the default, it is written as 08 02,
    // and a sender that means "none" has to set it explicitly.
    update->GetReflection()->SetEnumValue(update.get(), positioned, 2);        // SwitchUpdateNone
    EXPECT_EQ(ToHex(update->SerializeAsString()), "08 02");
}

}  // namespace
