/*
 * Tests the socket models and their helpers without a network. A fake host takes the place of the
 * socket manager: models register handlers with it and hand it their messages, and it records each
 * call in order. The tests then build a reply by hand, pass it to the registered handler and
 * compare the events, post-backs and token state that follow. The last tests cover the op
 * dictionary, the masking of logged bodies, the map conversion and the server clock. Host, event
 * center, dictionary and clock are static, so what a test sets there has to be undone or be unique
 * to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/connection/socket/AuthModel.h"
#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/socket/HeartBeateModel.h"
#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/connection/socket/ProtobufConvertTool.h"
#include "chat/connection/socket/SocketBodyText.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/socket/VImMsgProtoUtil.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "engine/core/Clock.h"
#include "runtime/text/VornDateFormatUtil.h"

using namespace vorn;
using namespace vorn::chat;
namespace dto = zezedu::client::v2::dto;

namespace {

// Records what the models ask of the socket manager and the configuration; runs worker jobs
// inline.
class FakeHost : public CsdkSocketModelHost {
public:
    bool passAuth = false;
    bool gzip = false;
    bool encryptFails = false;
    int tokenClears = 0;
    std::vector<std::string> calls;  // in order: "add 8:3", "pb 7", "json 32", "remove 8:3"
    std::vector<std::pair<std::string, VImMsgHandler>> handlers;

    bool IsPassAuth() const override { return passAuth; }
    void SetPassAuth(bool passed) override { passAuth = passed; }
    // Clearing the token also withdraws the login, so a refused login leaves both in one step.
    void ClearToken() override {
        ++tokenClears;
        passAuth = false;
    }
    bool IsSendDebug() const override { return false; }
    bool IsSocketDebug() const override { return false; }
    bool UseGZip() const override { return gzip; }
    void AddHandler(const std::string& key, const VImMsgHandler& handler) override {
        calls.push_back("add " + key);
        handlers.emplace_back(key, handler);
    }
    // An entry goes only if key and handler both match, so a model cannot remove what another one
    // registered under the same key.
    void RemoveHandler(const std::string& key, const VImMsgHandler& handler) override {
        calls.push_back("remove " + key);
        std::erase_if(handlers, [&](auto& h) { return h.first == key && h.second == handler; });
    }
    Result<void> SendMsgPb(const IVImMsg& model, const google::protobuf::Message&) override {
        calls.push_back("pb " + std::to_string(model.OpType()));
        return Ok();
    }
    // The call is recorded before the failure is returned, so the list shows that the write was
    // tried.
    Result<void> SendImMessage(const OpModel& model) override {
        calls.push_back("json " + std::to_string(model.OpType()));
        if (encryptFails) return Result<void>::Fail(-99, "key error");
        return Ok();
    }
    // Running the job at once means that everything a Send causes is visible when it returns.
    void RunAsync(std::function<void()> job) override { job(); }
};

// A JSON request model that remembers how it was answered when it could not be sent.
class JsonModel : public BizModel {
public:
    int32_t OpCode() const override { return 32; }
    int32_t RepCode() const override { return 33; }
    VImMsgHandler OnVImMsg() override { return BindReply(&JsonModel::OnReply); }
    // Giving a JSON text routes the model through SendImMessage, where a protobuf model goes
    // through SendMsgPb; the recorded "json 32" and "pb 7" show the two ways.
    std::optional<std::string> ToJsonText() const override { return R"({"customId":"c1"})"; }
    void OnReply(const VImMsgPtr& m, const VImMsgPostBack& p) { ParseMsgDebug(m, p); }

    std::vector<std::pair<CsdkChatCode, std::string>> failures;

protected:
    void OnSendFailed(CsdkChatCode code, const std::string& message) override {
        failures.emplace_back(code, message);
    }
};

struct ConnEvent {
    CsdkChatCode code;
    int32_t seq;
    std::string text;
    // Lets whole event lists be compared in one EXPECT_EQ.
    bool operator==(const ConnEvent&) const = default;
};

class SocketModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_shared<FakeHost>();
        CsdkSocketModelHost::SetCurrent(host);
        // The event center is a singleton and the listener captures this fixture, so TearDown has
        // to take it out again before the fixture is destroyed.
        VCEventCenter::Instance()->AddHandle(VCEventKeys::RealtimeConnHandler, listener);
    }
    void TearDown() override {
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::RealtimeConnHandler, listener);
        CsdkSocketModelHost::SetCurrent(nullptr);
    }

    // Builds the message as the manager would hand it over, with the request op one below the
    // reply op. An empty body leaves the data unset.
    static VImMsgPtr Reply(int32_t rep, int32_t seq, const std::string& body) {
        auto m = std::make_shared<VImMsgBase>(rep - 1, rep, seq);
        if (!body.empty()) m->Data(std::vector<uint8_t>(body.begin(), body.end()));
        return m;
    }
    // The inner message is serialized first and stored as bytes in the envelope, so a reply is
    // read in two steps. Without data the field stays unset.
    static std::string Envelope(int32_t code, const std::string& msg,
                                const google::protobuf::Message* data = nullptr) {
        dto::APIResult r;
        r.set_code(code);
        r.set_msg(msg);
        if (data) r.set_data(data->SerializeAsString());
        return r.SerializeAsString();
    }

    std::shared_ptr<FakeHost> host;
    std::vector<ConnEvent> events;
    Delegate<CsdkChatCode, int32_t, std::string> listener{
        [this](const CsdkChatCode& c, const int32_t& s, const std::string& t) {
            events.push_back({c, s, t});
        }};
    std::vector<VImMsgPostType> postBacks;
    VImMsgPostBack postBack = [this](int32_t, int32_t, int32_t, VImMsgPostType t) {
        postBacks.push_back(t);
    };
};

}  // namespace

TEST_F(SocketModelsTest, ARequestRegistersItsOpAndHandlerBeforeItIsWritten) {
    auto login = std::make_shared<AuthModel>("p1", "s1", "secret-token", "3");
    login->Send(5);  // allowed before the login passed
    // The key is reply op and sequence number, 8:5. The entry comes before the write, because a
    // quick reply would otherwise find no handler and be dropped.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 8:5", "pb 7"}));
    EXPECT_TRUE(ProtoOpDic::Instance().ContainByOpId(7));

    auto body = login->OnPbUp();
    auto& request = static_cast<dto::AuthRequest&>(*body);
    EXPECT_EQ(request.token(), "secret-token");
    EXPECT_TRUE(request.option().empty());
    // The option is read from the host each time the body is built, so the same model asks for
    // gzip on the second call.
    host->gzip = true;
    EXPECT_EQ(static_cast<dto::AuthRequest&>(*login->OnPbUp()).option().at(0), "gzip");

    // Other models wait for the login: not sent, told -92, nothing registered.
    host->calls.clear();
    auto join = std::make_shared<JsonModel>();
    join->Send(1);
    EXPECT_TRUE(host->calls.empty());
    ASSERT_EQ(join->failures.size(), 1u);
    EXPECT_EQ(join->failures[0].first, CsdkChatCode::CODE_AUTH_NOT_PASS);

    host->passAuth = true;
    join->Send(2);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 33:2", "json 32"}));
    EXPECT_EQ(join->failures.size(), 1u);

    // A body that cannot be encrypted: nothing stays registered and the model answers -99 once.
    host->calls.clear();
    host->handlers.clear();
    host->encryptFails = true;
    join->Send(3);
    // The entry was already added when encryption failed, so it has to be taken out again; no
    // reply will come to do it.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 33:3", "json 32", "remove 33:3"}));
    EXPECT_TRUE(host->handlers.empty());
    // One failure was there before, from the refused send, so two in all means this send was
    // answered once.
    ASSERT_EQ(join->failures.size(), 2u);
    EXPECT_EQ(join->failures[1].first, CsdkChatCode::CODE_ERROR);
}

TEST_F(SocketModelsTest, TheLoginReplyPassesOrClearsTheToken) {
    dto::AuthResponse ok;
    ok.set_uid("u1");
    // Each row gives a reply and the complete outcome: the one event, whether the login counts as
    // passed, and how often the token was cleared. Readable refusals clear the token whatever
    // their code; only 2007 passes on the server's text.
    struct Case {
        std::string name;
        VImMsgPtr reply;
        ConnEvent event;
        bool passed;
        int tokenClears;
    } cases[] = {
        {"pass",
         Reply(8, 0, Envelope(2000, "", &ok)),
         {CsdkChatCode::CODE_SUCCEED, 0, "pass auth"},
         true,
         0},
        {"2007 keeps the server's text",
         Reply(8, 1, Envelope(2007, "token expired")),
         {CsdkChatCode::CODE_NONE_ACCESS, 1, "token expired"},
         false,
         1},
        {"any other refusal",
         Reply(8, 2, Envelope(2001, "no")),
         {CsdkChatCode::CODE_AUTH_NOT_PASS, 2, "not pass auth"},
         false,
         1},
        {"unknown code",
         Reply(8, 2, Envelope(77, "?")),
         {CsdkChatCode::CODE_AUTH_NOT_PASS, 2, "not pass auth"},
         false,
         1},
        // Unreadable replies say nothing about the token: a receive error, token kept.
        {"empty body",
         Reply(8, 3, ""),
         {CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR, 3, "resp body ise empty"},
         false,
         0},
        {"wrong reply op",
         Reply(9, 3, Envelope(2000, "")),
         {CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR, 3, "want RepCode 8, but get 9"},
         false,
         0},
        {"garbage",
         Reply(8, 4, "\xff\xff\xff"),
         {CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR, 4, "resp body is not an envelope"},
         false,
         0},
    };
    for (const auto& c : cases) {
        host->passAuth = false;
        host->tokenClears = 0;
        events.clear();
        postBacks.clear();
        auto login = std::make_shared<AuthModel>("p1", "s1", "tok", "");
        // The login is sent with the reply's own sequence number, so both share one key, for
        // example 8:1 in the second row.
        login->Send(c.reply->Seq());
        ASSERT_EQ(host->handlers.size(), 1u) << c.name;
        host->handlers[0].second(c.reply, postBack);
        EXPECT_EQ(events, std::vector<ConnEvent>{c.event}) << c.name;
        EXPECT_EQ(host->passAuth, c.passed) << c.name;
        EXPECT_EQ(host->tokenClears, c.tokenClears) << c.name;
        // Every row ends in a success post-back, even an unreadable reply; otherwise the entry
        // would stay registered.
        EXPECT_EQ(postBacks, std::vector<VImMsgPostType>{VImMsgPostType::Success}) << c.name;
        // The post-back took the model's own handler out of the reply's key.
        if (c.reply->RepType() == 8) {
            EXPECT_TRUE(host->handlers.empty()) << c.name;
        }
        // The reply with op 9 points to the key 9:3 while its handler was added under 8:3, so that
        // row is not expected to remove it. Clearing here keeps the size check at 1 for the next
        // row.
        host->handlers.clear();
    }
}

TEST_F(SocketModelsTest, APongGivesTheServerTimeOnlyOnSuccess) {
    HeartBeateModel ping;
    EXPECT_EQ(ping.OpType(), 2);
    EXPECT_EQ(ping.RepType(), 3);
    // A heartbeat request sets no field and so serializes to zero bytes.
    EXPECT_EQ(static_cast<dto::HeartbeatRequest&>(*ping.OnPbUp()).ByteSizeLong(), 0u);

    dto::HeartbeatResponse pong;
    pong.set_time(1767225600123);
    bool ok = false;
    EXPECT_EQ(ping.OnHeartBeateModel(Reply(3, 17, Envelope(2000, "", &pong)), postBack, &ok).time(),
              1767225600123);
    EXPECT_TRUE(ok);
    // The envelope does hold a time, but with code 2004 it is ignored and the caller gets 0, so
    // the flag has to be read before the time is used.
    EXPECT_EQ(
        ping.OnHeartBeateModel(Reply(3, 18, Envelope(2004, "busy", &pong)), postBack, &ok).time(),
        0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ping.OnHeartBeateModel(Reply(3, 19, ""), postBack, &ok).time(), 0);
    EXPECT_FALSE(ok);
    // One post-back for each of the three pongs, the failed ones included.
    EXPECT_EQ(postBacks.size(), 3u);
}

TEST_F(SocketModelsTest, JsonRepliesAreReadOrRefusedWithTheirCodes) {
    struct Data {
        std::string groupId;
        VORN_JSON_FIELDS(Data, groupId)
    };
    // The message is compared by its start only, since the rest may be the whole body or the
    // parser's own detail.
    struct Case {
        std::string name;
        VImMsgPtr reply;
        CsdkChatCode code;
        std::string msgStart;
        bool hasData;
    } cases[] = {
        {"no message", nullptr, CsdkChatCode::CODE_ERROR, "data is null", false},
        {"other reply op", Reply(41, 1, "{}"), CsdkChatCode::CODE_ERROR,
         "rep code not 33, now is 41", false},
        {"success", Reply(33, 1, R"({"code":2000,"msg":"","data":{"groupId":"g9"}})"),
         CsdkChatCode::CODE_SUCCEED, "{\"code\":2000", true},
        {"server code", Reply(33, 1, R"({"code":4006,"msg":"exists"})"),
         CsdkChatCode::CODE_GROUP_CREATE_EXISTS, "{\"code\":4006", false},
        {"not json", Reply(33, 1, "{code:"), CsdkChatCode::CODE_ERROR, "ParseRep Error: ", false},
        {"code 2^32 + 2000", Reply(33, 1, R"({"code":4294969296,"data":{"groupId":"g9"}})"),
         CsdkChatCode::CODE_ERROR, "ParseRep Error: member 'code': number out of range", false},
    };
    // The last row guards against a narrowed code: 4294969296 is 2^32 + 2000, and cut to 32 bits
    // it would read as 2000, which means success. It has to be refused as out of range.
    for (const auto& c : cases) {
        CsdkChatCode code{};
        std::string msg;
        auto data = VImMsgProtoUtil::ParseRep<Data>(33, c.reply.get(), code, msg);
        EXPECT_EQ(code, c.code) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(msg.rfind(c.msgStart, 0), 0u) << c.name << ": " << msg;
        EXPECT_EQ(data != nullptr, c.hasData) << c.name;
        if (data) {
            EXPECT_EQ(data->groupId, "g9");
        }
    }
    CsdkChatCode code{};
    std::string msg;
    // ParseMsg reads the body itself as the data, with no code, msg and data members around it,
    // and so reports success once it has been read. The temporary reply lives until the end of
    // this statement, which covers the call.
    auto whole =
        VImMsgProtoUtil::ParseMsg<Data>(33, Reply(33, 1, R"({"groupId":"g2"})").get(), code, msg);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->groupId, "g2");
    EXPECT_EQ(code, CsdkChatCode::CODE_SUCCEED);
}

TEST_F(SocketModelsTest, FrameRecordsCarryTheirBodies) {
    // Reversing the bytes stands in for encryption: "{}x" comes out as "x}{", which shows that the
    // callback's output, not the plain text, became the body.
    auto encrypt = [](std::string_view json) -> std::optional<std::vector<uint8_t>> {
        return std::vector<uint8_t>(json.rbegin(), json.rend());
    };
    auto data = VImMsgProtoUtil::Data(32, 4, "p1", std::string("{}x"), encrypt);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->Body, (std::vector<uint8_t>{'x', '}', '{'}));
    EXPECT_EQ(data->Ver, 0);
    EXPECT_EQ(data->PCode, "p1");
    // No text means no body at all, and that is not an error.
    EXPECT_FALSE(VImMsgProtoUtil::Data(32, 4, "p1", std::nullopt, encrypt)->Body);
    // A callback that returns nothing makes the whole record fail with -99, so an unencrypted body
    // cannot slip through.
    auto refused = VImMsgProtoUtil::Data(32, 4, "p1", std::string("{}"),
                                         [](std::string_view) { return std::nullopt; });
    EXPECT_EQ(refused.code(), -99);
    // An empty text is treated like a missing one: the body stays unset.
    EXPECT_FALSE(VImMsgProtoUtil::String(2, 1, "p1", "").Body);
    EXPECT_EQ(VImMsgProtoUtil::String(2, 1, "p1", "hi").Body, (std::vector<uint8_t>{'h', 'i'}));
}

TEST(ProtoOpDicTest, KeepsTheFirstTypeOfAnOp) {
    auto& ops = ProtoOpDic::Instance();
    // The dictionary is shared by the whole process, so 4242 must be an op that nothing else
    // registers.
    EXPECT_FALSE(ops.ContainByOpId(4242));
    EXPECT_EQ(ops.AddProtoOpType<int>(4242), 0);
    ops.AddProtoOpType<double>(4242);
    // The second call was ignored: the op still leads to int, not double.
    EXPECT_EQ(ops.GetProtoOpTypeByProtoId(4242), std::type_index(typeid(int)));
    EXPECT_TRUE(ops.ContainByType(typeid(int)));
    EXPECT_FALSE(ops.GetProtoOpTypeByProtoId(4243).has_value());
}

TEST(SocketBodyTextTest, LoginBodiesNeverShowAndOthersAreMaskedAndCut) {
    const std::vector<uint8_t> login = {'t', 'o', 'k', 'e', 'n'};
    for (int op : {7, 8}) {
        // 746F6B is "tok" in upper case hex, the start of the login body above.
        EXPECT_EQ(SocketBodyText::Hex(op, login).find("746F6B"), std::string::npos);
        EXPECT_EQ(SocketBodyText::Text(op, login).find("token"), std::string::npos);
    }
    const std::string json = R"({"token":"abc123","actToken":"t-9","authCode":"c0de","x":1})";
    const std::string shown = SocketBodyText::Json(1000, json);
    for (const char* secret : {"abc123", "t-9", "c0de"})
        EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    // Masking works per member, so harmless ones like x stay readable.
    EXPECT_NE(shown.find("\"x\":1"), std::string::npos);

    const std::vector<uint8_t> big(5000, 'a');
    // 5000 bytes less the 4488 reported as left out gives a limit of 512, and the text names how
    // many were cut.
    EXPECT_EQ(SocketBodyText::Text(1005, big),
              std::string(SocketBodyText::kMaxDumpBytes, 'a') + "...(+4488 bytes)");
    // Each byte takes two hex digits, and the note "...(+4488 bytes)" is 16 characters long: 2 *
    // 512 + 16 = 1040.
    EXPECT_EQ(SocketBodyText::Hex(1005, big).size(), 2 * SocketBodyText::kMaxDumpBytes + 16);
}

TEST(ProtobufConvertToolTest, OnlyFloatsTextsAndBooleansKeepTheirValue) {
    CsdkMap<CsdkObject> map;
    map["f"] = 1.5;
    map["i"] = 3;
    map["s"] = "x";
    map["b"] = true;
    map["n"] = nullptr;
    auto pb = ProtobufConvertTool::DictToPbMap(map);
    EXPECT_EQ(pb["f"].number_value(), 1.5);
    // The int 3 becomes a null value just like nullptr does; it is not turned into a number, so
    // callers cannot rely on integers arriving.
    EXPECT_TRUE(pb["i"].has_null_value());
    EXPECT_EQ(pb["s"].string_value(), "x");
    EXPECT_TRUE(pb["b"].bool_value());
    EXPECT_TRUE(pb["n"].has_null_value());
}

TEST(CsdkConnToolTest, TheServerClockFollowsTheLocalOne) {
    auto clock = std::make_shared<engine::ManualClock>(1'000'000);
    runtime::VornDateFormatUtil::SetClock(clock);
    CsdkConnTool::InitDifferenceValue(400'000);
    // The difference is local time minus server time: 1,000,000 - 400,000 = 600,000.
    EXPECT_EQ(CsdkConnTool::DifferenceValue(), 600'000);
    clock->AdvanceMs(250);
    // The local clock now stands at 1,000,250; less the stored 600,000 this gives 400,250, with no
    // new value from the server.
    EXPECT_EQ(CsdkConnTool::TimeStampByServer(), 400'250);
    // The clock is put back first, so that TimeStamp below no longer reads the manual one. Passing
    // the local time as the server's then brings the shared difference back to about zero for
    // later tests.
    runtime::VornDateFormatUtil::SetClock(nullptr);
    CsdkConnTool::InitDifferenceValue(CsdkConnTool::TimeStamp());
}
