/*
 * Tests how outgoing messages are built, sent and answered, and how received ones are converted
 * and matched to a conversation. A builder pairs a service request with a local message struct,
 * the hub passes the pair to the sender, and the connection of the fixture records the post. The
 * test then plays the service by invoking the recorded callback with a code and the extra that
 * travelled with the post. History and sender are the real classes, while connection, rooms,
 * filter and observer come from the base fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/data/convert/CsdkMsgStructConvert.h"
#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/send/CsdkChatMessageSender.h"
#include "chat/data/tests/DataFixture.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
using Type = CsdkChatConversationType;
using SendResponse = zezedu::client::v2::dto::message::MessageSendResponse;
using SendRequest = zezedu::client::v2::dto::message::MessageSendRequest;

// A custom body with a content member, whose text becomes the content of the request.
struct CustomBody {
    std::string content;
    int level = 0;
    VORN_JSON_FIELDS(CustomBody, content, level)
};
// A body without a content member, for the case where the request content ends up empty.
struct NoContentBody {
    int level = 3;
    VORN_JSON_FIELDS(NoContentBody, level)
};

// Builders, the sender and the message helpers over the real history.
struct SenderTest : DataFixture {
    // Typed as the concrete class so a test can call Send directly, without going through the hub.
    std::shared_ptr<CsdkChatMessageSender> realSender;
    Conversation single;

    void SetUp() override {
        DataFixture::SetUp();
        CsdkDataServiceParts parts;
        // The lambdas hold their own copies of the shared pointers, so the hub and the test work
        // on the same objects.
        parts.connection = [c = connection] { return c; };
        parts.chatRoom = [r = chatRoom](CsdkDataServiceParts::Hub) { return r; };
        parts.senderFilter = [f = filter] { return f; };
        parts.msgObserver = [o = observer](CsdkDataServiceParts::Hub) { return o; };
        parts.history = [](CsdkDataServiceParts::Hub hub) {
            return std::make_shared<CsdkChatMsgHistory>(hub);
        };
        parts.sender = [](CsdkDataServiceParts::Hub hub, bool resend) {
            return std::make_shared<CsdkChatMessageSender>(hub, resend);
        };
        // The parts are set before Start so that the hub is assembled from them.
        CsdkDataService::SetParts(std::move(parts));
        Start();
        // The signed-in user has uid 500, role r500 and server 9, hence the owner mark "9.r500"
        // used in the tests below.
        Hub()->UpdateSelfProfile(Profile("500", "r500", "9"));
        realSender = std::dynamic_pointer_cast<CsdkChatMessageSender>(Hub()->Sender());
        // Creating by uid first asks the connection for the profile. The conversation is there
        // once that query is answered by hand, and is then found as "0:u1".
        Topic()->CreateSingleByUid("u1", nullptr, nullptr);
        connection->UidQueries().back().callback(Code::CODE_SUCCEED, Profile("u1", "ru1", "9"), "");
        single = Topic()->SingleBySessionId("0:u1");
    }
};

TEST_F(SenderTest, BuildersRefuseWhatCannotBeSentAndShareOneClientId) {
    // The map is empty at first, and the request payload must then be empty as well; the last case
    // of this test fills the same map.
    auto payload = std::make_shared<CsdkMap<std::string>>();
    auto txt = CsdkMsgStructUtil::NewTxt(single, "hello", payload);
    ASSERT_TRUE(txt);
    // The request and the local struct carry the same 24-character id, which ties the two halves
    // of one message together.
    EXPECT_EQ(txt->BizSendReq->clientMsgId, txt->MsgStruct->clientMsgId);
    EXPECT_EQ(txt->BizSendReq->clientMsgId.size(), 24u);
    EXPECT_EQ(txt->BizSendReq->targetId, "u1");
    EXPECT_EQ(txt->BizSendReq->msgType, "VT:text");
    EXPECT_TRUE(txt->BizSendReq->payload.empty());
    EXPECT_EQ(txt->MsgStruct->status, -3);
    EXPECT_TRUE(txt->MsgStruct->IsSelfMsg);
    ASSERT_TRUE(txt->MsgStruct->fromUser);
    EXPECT_EQ(txt->MsgStruct->fromUser->roleId, "r500");
    // The local sender names the role without a uid; the uid is found through the role mapping of
    // the connection.
    EXPECT_TRUE(txt->MsgStruct->fromUser->uid.empty());
    EXPECT_EQ(connection->RoleMappingUserProfile("r500")->uid, "500");

    EXPECT_FALSE(CsdkMsgStructUtil::NewTxt(single, "", nullptr));
    EXPECT_FALSE(CsdkMsgStructUtil::NewTxt(nullptr, "x", nullptr));

    CsdkVoiceMsgStruct voice;
    voice.url = "https://voice/1";
    // The limit lies at 1: 0.99 is refused and exactly 1.0 is accepted.
    voice.duration = 0.99f;
    EXPECT_FALSE(CsdkMsgStructUtil::NewVoice(single, &voice, nullptr));
    voice.duration = 1.0f;
    voice.translation = "hi";
    auto spoken = CsdkMsgStructUtil::NewVoice(single, &voice, nullptr);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->translation, "hi");
    EXPECT_NE(spoken->BizSendReq->content.find("\"url\":\"https://voice/1\""), std::string::npos);

    CsdkCustomMsgStruct<CustomBody> custom("title");
    custom.Content.content = "the body";
    auto made = CsdkMsgStructUtil::NewCustom(single, &custom, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->BizSendReq->content, "the body");
    CsdkCustomMsgStruct<NoContentBody> bare("title");
    auto empty = CsdkMsgStructUtil::NewCustom(single, &bare, nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->BizSendReq->content, "");
    // Without a title the builder returns null, even though the body type is a valid one.
    CsdkCustomMsgStruct<CustomBody> untitled;
    EXPECT_FALSE(CsdkMsgStructUtil::NewCustom(single, &untitled, nullptr));

    // A soft-deleted conversation takes nothing until a message revives it.
    Topic()->Edit(single, [](CsdkChatConversation& c) { c.ConversationStatus = -1; });
    EXPECT_FALSE(CsdkMsgStructUtil::NewTxt(single, "hello", nullptr));
    Topic()->Edit(single, [](CsdkChatConversation& c) { c.ConversationStatus = 0; });
    (*payload)["k"] = "v";
    // This overload takes the type and session id and finds the conversation itself. The filled
    // payload must reach both the request and the local struct.
    auto withPayload = CsdkMsgStructUtil::NewTxt(Type::Single, "0:u1", "again", payload);
    ASSERT_TRUE(withPayload);
    EXPECT_EQ(withPayload->BizSendReq->payload.at("k"), "v");
    EXPECT_EQ(withPayload->MsgStruct->payload.at("k"), "v");
}

TEST_F(SenderTest, ASendAnswersOnceAndRecordsTheSendTimeOnlyOnSuccess) {
    // Keeps the arguments of one callback run, so the length of the list tells how often the
    // sender answered.
    struct Sent {
        Code code;
        std::string text;
        std::shared_ptr<CsdkMessage> message;
    };
    std::vector<Sent> sent;
    CsdkMsgSendDp::MsgSendCall call = [&](const Code& code, const std::string& text,
                                          const std::shared_ptr<CsdkMessage>& message) {
        sent.push_back({code, text, message});
    };
    std::shared_ptr<CsdkMessage> voice;
    {
        // The body is destroyed at the end of this block, before the send, so the built message
        // has to hold the url and duration itself.
        CsdkVoiceMsgStruct body;
        body.url = "u";
        body.duration = 2;
        voice = CsdkMsgStructUtil::NewVoice(single, &body, nullptr);
    }
    Hub()->SendMessage(voice, call, false);
    auto posts = connection->Posts("MessageSend");
    ASSERT_EQ(posts.size(), 1u);
    auto request = posts[0].Request<SendRequest>();
    EXPECT_EQ(request.targetid(), "u1");
    // The key must be present even for an empty translation, since at() throws when it is missing.
    EXPECT_EQ(request.sdkextra().at("translation"), "");
    auto reply = posts[0].Callback<ICsdkDataConnection::SendCall>();
    // The extra is handed back unchanged, because the sender recovers the message to report from
    // it.
    reply(Code::CODE_SUCCEED, "", std::make_shared<SendResponse>(),
          std::make_shared<SendRequest>(request), posts[0].extra);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, Code::CODE_SUCCEED);
    EXPECT_EQ(sent[0].message, voice);
    // The first success marks the send time once; this count is the baseline for the failure
    // below.
    EXPECT_EQ(connection->CountCalls("SessionMarkSendTimeStamp 0:u1"), 1);

    auto text = CsdkMsgStructUtil::NewTxt(single, "x", nullptr);
    Hub()->SendMessage(text, call, false);
    posts = connection->Posts("MessageSend");
    // Index 1 is the second post, as the first remains in the record. The service refuses it and
    // gives no response object.
    posts[1].Callback<ICsdkDataConnection::SendCall>()(
        Code::CODE_MESSAGE_SEND_DISABLED, "forbidden", nullptr,
        std::make_shared<SendRequest>(posts[1].Request<SendRequest>()), posts[1].extra);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, Code::CODE_MESSAGE_SEND_DISABLED);
    EXPECT_EQ(sent[1].text, "forbidden");
    // A refusal leaves the local status at the value the builder gave it and adds no send time
    // mark.
    EXPECT_EQ(text->MsgStruct->status, -3);
    EXPECT_EQ(connection->CountCalls("SessionMarkSendTimeStamp 0:u1"), 1);

    // A reply whose extra is not the message answers no one.
    posts[1].Callback<ICsdkDataConnection::SendCall>()(Code::CODE_SUCCEED, "", nullptr, nullptr,
                                                       std::string("foreign"));
    EXPECT_EQ(sent.size(), 2u);

    // A null message is answered at once with CODE_FAIL, making this the third answer in the list.
    realSender->Send(nullptr, call, false);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, Code::CODE_FAIL);
}

TEST_F(SenderTest, ASystemMessageFollowsTheLastCachedOneAndBecomesTheNewest) {
    auto history = std::dynamic_pointer_cast<CsdkChatMsgHistory>(Hub()->MsgHistory());
    auto last = Msg("m9", 9);
    // The client id differs from the message id "m9", so the check on msgId below shows which of
    // the two is taken over.
    last->clientMsgId = "c9";
    history->HistoryCacheAppend("0:u1", {last}, false);
    auto local = CsdkMsgStructUtil::NewTxt(single, "system says", nullptr);
    std::vector<Code> answered;
    Hub()->LocalMessage(local, [&](CsdkChatCode code, std::string) { answered.push_back(code); });
    EXPECT_TRUE(answered.empty());  // queued to the main thread
    // Runs the queued work; before this the callback must not have been called.
    Settle();
    EXPECT_EQ(answered, (std::vector<Code>{Code::CODE_SUCCEED}));
    // The local message takes sequence 9 from the last cached one and that message's client id as
    // its own msgId. Despite the equal sequence it counts as the later of the two.
    EXPECT_EQ(local->MsgStruct->sequence, 9);
    EXPECT_EQ(local->MsgStruct->msgId, "c9");
    EXPECT_EQ(local->MsgStruct->m_messageType, CsdkMsgFromEnum::Local);
    EXPECT_EQ(history->GetLastSeq("0:u1"), local->MsgStruct);
    // A local message stays on this side and posts nothing to the service.
    EXPECT_TRUE(connection->Posts("MessageSend").empty());
}

TEST_F(SenderTest, OwnershipAndConversationOfAReceivedMessage) {
    struct Case {
        std::string serverId, roleId;
        bool self;
    };
    // Ownership needs server and role together: "9" and "r500" match the mark "9.r500", while the
    // same role on server 8 does not. The result is also stored in IsSelfMsg.
    for (const auto& c : std::vector<Case>{{"9", "r500", true}, {"8", "r500", false}}) {
        CsdkMsgStruct msg;
        msg.fromUser = std::make_shared<CsdkCharUserBaseInfo>();
        msg.fromUser->serverId = c.serverId;
        msg.fromUser->roleId = c.roleId;
        EXPECT_EQ(CsdkMsgStructUtil::IsMsgSelfSend(msg, "9.r500"), c.self);
        EXPECT_EQ(msg.IsSelfMsg, c.self);
    }
    // With no sender there is nothing to compare, and the answer is false.
    CsdkMsgStruct anonymous;
    EXPECT_FALSE(CsdkMsgStructUtil::IsMsgSelfSend(anonymous, "9.r500"));

    // Asked again for a message already marked (the store, on the worker, while the game reads
    // the batch on the main thread): the message is only read, so the thread sanitizer sees no
    // write racing with the reader.
    CsdkMsgStruct own;
    own.fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    own.fromUser->serverId = "9";
    own.fromUser->roleId = "r500";
    // The first call writes the mark before the second thread starts.
    ASSERT_TRUE(CsdkMsgStructUtil::IsMsgSelfSend(own, "9.r500"));
    bool seenByReader = false;
    std::thread reader([&] { seenByReader = own.IsSelfMsg; });
    EXPECT_TRUE(CsdkMsgStructUtil::IsMsgSelfSend(own, "9.r500"));
    // Joining first makes the write to seenByReader visible here and ends the use of the captured
    // locals.
    reader.join();
    EXPECT_TRUE(seenByReader);

    // Session type 2 matches no local conversation, so the result says missing and leaves the type
    // at UnKnown.
    auto system = Msg("s", 1);
    system->sessionType = 2;
    system->targetId = "t";
    auto belonging = CsdkMsgStructUtil::CheckMsgBelongLocalConversation(*Hub(), system, true);
    EXPECT_TRUE(belonging.missing);
    EXPECT_EQ(belonging.type, Type::UnKnown);

    auto found = Msg("f", 1);
    found->targetId = "u1";
    found->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    found->fromUser->roleId = "ru1";
    found->fromUser->roleName = "Uno";
    belonging = CsdkMsgStructUtil::CheckMsgBelongLocalConversation(*Hub(), found, true);
    EXPECT_FALSE(belonging.missing);
    EXPECT_EQ(belonging.conversation, single);
    // Besides finding the conversation, the check passes the sender's name on to the role mapping.
    EXPECT_EQ(connection->RoleMappingUserProfile("ru1")->roleName, "Uno");

    for (Type type : {Type::Group, Type::System}) {
        std::vector<std::string> texts;
        CsdkMsgStructUtil::CreateRcByTypeAndTargetId(
            *Hub(), type, "t", [&](CsdkChatCode code, Conversation c, std::string text) {
                EXPECT_EQ(code, Code::CODE_FAIL);
                EXPECT_FALSE(c);
                texts.push_back(text);
            });
        // No frame is run in between, so an unsupported type must be answered within the call
        // itself.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "CsdkDataMsgObserveMrg.CreateRcByTypeAndTargetId not support type " +
                                ToString(type));
    }
}

TEST_F(SenderTest, ConversionOfAMessageWithAndWithoutASender) {
    PbMessage m = Message("m1", 4, "u1");
    (*m.mutable_sdkextra())["x"] = "y";
    (*m.mutable_payload())["p"] = "q";
    auto converted = CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(m, "9.ru1");
    ASSERT_TRUE(converted->fromUser);
    EXPECT_EQ(converted->fromUser->roleId, "ru1");
    EXPECT_TRUE(converted->IsSelfMsg);
    // Just "p" arrives in the payload; the entry in sdkextra is not mixed into it.
    EXPECT_EQ(converted->payload.size(), 1u);
    // The same message without a sender is not the user's own, although the mark passed in is
    // unchanged.
    m.clear_fromuser();
    m.clear_clientmsgid();
    converted = CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(m, "9.ru1");
    EXPECT_FALSE(converted->fromUser);
    EXPECT_FALSE(converted->IsSelfMsg);
    EXPECT_TRUE(converted->clientMsgId.empty());
    // For this session type a missing client id is filled in with 24 lowercase hex digits, whereas
    // the conversion above left it empty.
    m.set_sessiontype(3);
    converted = CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(m, "9.ru1");
    EXPECT_EQ(converted->clientMsgId.size(), 24u);
    EXPECT_EQ(converted->clientMsgId.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace vorn::chat::testing
