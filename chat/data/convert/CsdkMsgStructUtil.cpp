/*
 * Builds outgoing text, voice and custom messages and ties received ones to a local conversation.
 * Each builder checks its arguments, looks up the live conversation in the hub's store and hands
 * over to Build, which makes the message with its send request and its local record under one
 * client id. For received messages, IsMsgSelfSend marks those of the local user,
 * CheckMsgBelongLocalConversation finds the stored conversation, and CreateRcByTypeAndTargetId has
 * the store make a missing one. The class keeps no state: conversations, profiles and the
 * connection come from the current ICsdkDataContext or from the one passed in.
 */
#include "chat/data/convert/CsdkMsgStructUtil.h"

#include <utility>

#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/foundation/entities/CsdkMsgSendTypeDefine.h"
#include "chat/foundation/entities/CsdkMsgStatusUtils.h"
#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Debug.h"
#include "runtime/ids/ObjectId.h"

namespace vorn::chat {

// --- outgoing messages ---------------------------------------------------------------------

void CsdkMsgStructUtil::LogError(const std::string& text) {
    LogHelper::LogError([&] { return text; });
}

// Accepts a recent conversation only with a ConversationStatus of 0 or more. A missing store, an
// unknown mark and a negative status all end in the same log line and a null result.
CsdkMsgStructUtil::Conversation CsdkMsgStructUtil::LiveConversation(
    const std::string& sessionMark) {
    auto topic = ICsdkDataContext::Current()->Topic();
    auto found = topic ? topic->RecentConversationBySessionMark(sessionMark) : nullptr;
    // The status is read inside Edit, as elsewhere for stored conversations, and the && keeps Edit
    // from being called with a null record.
    const bool live = found && topic->Edit(found, [](const CsdkChatConversation& c) {
        return c.ConversationStatus >= 0;
    });
    if (!live) {
        LogError("can not find RecentConversationByMark sessionMark: " + sessionMark);
        return nullptr;
    }
    return found;
}

// Assembles a message of class M once the arguments and the conversation have been checked. The
// message type is not a parameter but comes from the new object's MsgType(), so the message has to
// exist before its request and record can be generated. For a Custom mark "3:abc" the target id is
// "abc". The content goes in as given, so voice and custom callers serialize it first.
template <class M>
std::shared_ptr<M> CsdkMsgStructUtil::Build(CsdkChatConversationType type,
                                            const Conversation& found,
                                            const std::string& sessionMark,
                                            const std::string& content, const Payload& payload) {
    // A custom conversation's target is its id after "3:" (the store's helper knows only the
    // single and chat-room prefixes).
    const std::string targetId =
        type == CsdkChatConversationType::Custom && sessionMark.rfind("3:", 0) == 0
            ? sessionMark.substr(2)
            : CsdkConversationUtil::ConvertSessionMark2TargetId(type, sessionMark);
    // One id goes into the message, the request and the record; a separate NewObjectId for each
    // would break the link between them.
    const std::string clientId = runtime::ObjectId::NewObjectId().ToString();
    const int32_t code = CsdkChatConversationTypeUtil::Encode(type);
    auto message = std::make_shared<M>(type, found, clientId);
    const std::string msgType = message->MsgType();
    message->BizSendReq = GenSend(code, targetId, clientId, msgType, content, payload);
    message->MsgStruct = GenMsgStruct(code, targetId, clientId, msgType, content, payload);
    return message;
}

// Takes the type and session mark from the given conversation, but the message is built on the
// record that LiveConversation finds in the store, which need not be the same object.
std::shared_ptr<CsdkTxtMessage> CsdkMsgStructUtil::NewTxt(const Conversation& conversation,
                                                          const std::string& content,
                                                          const Payload& payload) {
    if (!conversation) return Refuse<CsdkTxtMessage>("CsdkChatConversation is null");
    const std::string sessionMark = conversation->SessionMark();
    if (sessionMark.empty()) return Refuse<CsdkTxtMessage>("sessionMark is empty");
    if (content.empty()) return Refuse<CsdkTxtMessage>("content is empty");
    return NewTxt(conversation->Type(), sessionMark, content, payload);
}

std::shared_ptr<CsdkTxtMessage> CsdkMsgStructUtil::NewTxt(CsdkChatConversationType type,
                                                          const std::string& sessionMark,
                                                          const std::string& content,
                                                          const Payload& payload) {
    if (sessionMark.empty()) return Refuse<CsdkTxtMessage>("sessionMark is empty");
    if (content.empty()) return Refuse<CsdkTxtMessage>("content is empty");
    auto found = LiveConversation(sessionMark);
    if (!found) return nullptr;
    return Build<CsdkTxtMessage>(type, found, sessionMark, content, payload);
}

std::shared_ptr<CsdkVoiceMessage> CsdkMsgStructUtil::NewVoice(const Conversation& conversation,
                                                              const CsdkVoiceMsgStruct* voice,
                                                              const Payload& payload) {
    if (!conversation) return Refuse<CsdkVoiceMessage>("CsdkChatConversation is null");
    return NewVoice(conversation->Type(), conversation->SessionMark(), voice, payload);
}

std::shared_ptr<CsdkVoiceMessage> CsdkMsgStructUtil::NewVoice(CsdkChatConversationType type,
                                                              const std::string& sessionMark,
                                                              const CsdkVoiceMsgStruct* voice,
                                                              const Payload& payload) {
    if (sessionMark.empty()) return Refuse<CsdkVoiceMessage>("sessionMark is empty");
    if (!voice) return Refuse<CsdkVoiceMessage>("voiceMsgStruct is empty");
    if (voice->url.empty()) return Refuse<CsdkVoiceMessage>("voiceMsgStruct.url is empty");
    // The limit itself is allowed: 1.0 passes and 0.9 is refused.
    if (voice->duration < 1.0f)
        return Refuse<CsdkVoiceMessage>("voiceMsgStruct.duration less than 1");
    auto found = LiveConversation(sessionMark);
    if (!found) return nullptr;
    auto message =
        Build<CsdkVoiceMessage>(type, found, sessionMark, CsdkJsonMapper::ToJson(*voice), payload);
    message->translation = voice->translation;
    return message;
}

// Shared part of both NewCustom overloads, free of the content type. The content comes as a
// callable because it must not run too early: the lambda from NewCustom dereferences the custom
// pointer, which is known to be non-null only after present has been checked.
std::shared_ptr<CsdkCustomMessage> CsdkMsgStructUtil::NewCustomByContent(
    CsdkChatConversationType type, const std::string& sessionMark, bool present,
    const std::string& title, const std::function<std::string()>& content, const Payload& payload) {
    if (sessionMark.empty()) return Refuse<CsdkCustomMessage>("sessionMark is empty");
    if (!present || title.empty())
        return Refuse<CsdkCustomMessage>("content or content.title is empty");
    auto found = LiveConversation(sessionMark);
    if (!found) return nullptr;
    std::string text;
    // Producing the text can throw; a std::exception is written to both logs and becomes a null
    // result, like the other refusals.
    try {
        text = content();
    } catch (const std::exception& e) {
        const std::string line = "gen sessionMark: " + sessionMark + " err: " + e.what();
        LogError(line);
        engine::Debug::LogWarning(line);
        return nullptr;
    }
    return Build<CsdkCustomMessage>(type, found, sessionMark, text, payload);
}

std::shared_ptr<CsdkMsgSendReq> CsdkMsgStructUtil::GenSend(
    int32_t sessionType, const std::string& targetId, const std::string& clientId,
    const std::string& msgType, const std::string& content, const Payload& payload) {
    auto request = std::make_shared<CsdkMsgSendReq>();
    request->sessionType = sessionType;
    request->clientMsgId = clientId;
    request->targetId = targetId;
    request->msgType = msgType;
    request->content = content;
    // A null payload is allowed. Entries are copied one by one, so the request and the local
    // record each have their own map and do not share the caller's.
    if (payload)
        for (const auto& [key, value] : *payload) request->payload[key] = value;
    return request;
}

std::shared_ptr<CsdkMsgStruct> CsdkMsgStructUtil::GenMsgStruct(
    int32_t sessionType, const std::string& targetId, const std::string& clientId,
    const std::string& msgType, const std::string& content, const Payload& payload) {
    auto msg = std::make_shared<CsdkMsgStruct>();
    msg->sessionType = sessionType;
    msg->targetId = targetId;
    msg->IsSelfMsg = true;
    msg->clientMsgId = clientId;
    msg->time = CsdkConnTool::TimeStampByServer();
    msg->msgType = msgType;
    msg->content = content;
    msg->status = CsdkMsgStatusUtils::Encode(CsdkMsgStatus::PreSend);
    if (payload)
        for (const auto& [key, value] : *payload) msg->payload[key] = value;
    auto hub = ICsdkDataContext::Current();
    auto self = hub->SelfProfile();
    auto user = std::make_shared<CsdkCharUserBaseInfo>();
    // Without a signed-in profile the sender fields keep their defaults, but fromUser is still
    // set, so a record built here has a non-null sender.
    if (self) {
        user->roleId = self->roleId;
        user->roleName = self->roleName;
        user->avatarUrl = self->avatarUrl;
        user->gender = self->gender;
        user->serverId = self->serverId;
        if (auto connection = hub->Connection()) connection->SaveProfileByRoleID(self);
    }
    msg->fromUser = std::move(user);
    return msg;
}

bool CsdkMsgStructUtil::IsMsgSelfSend(CsdkMsgStruct& msg, const std::string& localUserMark) {
    // An empty local mark matches nobody, so a message converted without a hub stays unmarked and
    // can be checked again later.
    if (!msg.fromUser || localUserMark.empty()) return false;
    if (msg.fromUser->ChatUserMark() != localUserMark) return false;
    // Dispatch marks a message before it hands it out; the store asks again on the worker while
    // the game may be reading the same message on the main thread, so a mark is written once.
    if (!msg.IsSelfMsg) msg.IsSelfMsg = true;
    return true;
}

// Fills Belonging as far as the message allows. A null message or an empty target id leaves the
// type and session mark at their defaults; a session that cannot be mapped adds the decoded type
// but no session mark; a mapped one without a stored record has both, with missing still true.
// DisPatchNewMsg relies on this: an empty session mark means the message is dropped, a set one
// that the conversation can be created.
CsdkMsgStructUtil::Belonging CsdkMsgStructUtil::CheckMsgBelongLocalConversation(
    ICsdkDataContext& hub, const std::shared_ptr<CsdkMsgStruct>& msg, bool isReplace) {
    Belonging belonging;
    if (!msg) {
        LogHelper::LogError([] { return "msgStruct is null"; });
        return belonging;
    }
    if (msg->targetId.empty()) {
        LogHelper::LogError([] { return "msgStruct.targetId is null"; });
        return belonging;
    }
    if (isReplace && msg->fromUser) {
        if (auto connection = hub.Connection()) {
            auto profile = connection->RoleMappingUserProfile(msg->fromUser->roleId);
            // A fresh record: the cached one may be in a reader's hands.
            auto updated = profile ? std::make_shared<CsdkChatUserProfile>(*profile)
                                   : std::make_shared<CsdkChatUserProfile>();
            updated->CopyData(*msg->fromUser);
            connection->SaveProfileByRoleID(updated);
        }
    }
    belonging.targetId = msg->targetId;
    auto info = CsdkConversationUtil::ConvertSession2CsdkChatConversationSessionMark(
        msg->sessionType, msg->targetId);
    if (!info) {
        LogHelper::LogError([] { return "msgStruct.session Convert error"; });
        belonging.type = CsdkChatConversationTypeUtil::Decode(msg->sessionType);
        return belonging;
    }
    belonging.type = info->type;
    belonging.sessionMark = info->sessionMark;
    auto topic = hub.Topic();
    auto conversation = topic ? topic->QueryBySessionMark(info->type, info->sessionMark) : nullptr;
    if (!conversation) return belonging;
    belonging.conversation = conversation;
    belonging.mark = conversation->Mark();
    belonging.missing = false;
    return belonging;
}

// Hands the creation to the store method for the type. The type is checked before the store is
// looked up, so an unsupported type gets CODE_FAIL even when the hub is not started.
void CsdkMsgStructUtil::CreateRcByTypeAndTargetId(ICsdkDataContext& hub,
                                                  CsdkChatConversationType type,
                                                  const std::string& targetId,
                                                  CreateRcByTargetIdCall callback) {
    LogHelper::Log([&] { return "type " + ToString(type) + " targetId " + targetId; });
    // Wraps the callback so that a failure code never comes with a conversation, whatever the
    // store passed. Failures are logged here, except for Single. The type is captured by value
    // because the answer may arrive after this call has returned.
    auto answer = [callback = std::move(callback), type](
                      CsdkChatCode code, Conversation conversation, std::string text) {
        if (code != CsdkChatCode::CODE_SUCCEED) {
            conversation = nullptr;
            if (type != CsdkChatConversationType::Single)
                LogHelper::LogError([&] { return "code " + ToString(code) + " msg " + text; });
        }
        if (callback) callback(code, std::move(conversation), std::move(text));
    };
    const bool supported = type == CsdkChatConversationType::Single ||
                           type == CsdkChatConversationType::ChatRoom ||
                           type == CsdkChatConversationType::Custom;
    if (!supported) {
        LogHelper::LogError([&] { return "not support type " + ToString(type); });
        answer(
            CsdkChatCode::CODE_FAIL, nullptr,
            "CsdkDataMsgObserveMrg.CreateRcByTypeAndTargetId not support type " + ToString(type));
        return;
    }
    auto topic = hub.IsStarted() ? hub.Topic() : nullptr;
    if (!topic) {
        answer(CsdkChatCode::CODE_AUTH_NOT_PASS, nullptr, ICsdkDataContext::kNotStartedText);
        return;
    }
    // Only the three supported types get this far, so default stands for Custom.
    switch (type) {
        case CsdkChatConversationType::Single:
            topic->CreateSingleByUid(targetId, nullptr, std::move(answer));
            break;
        case CsdkChatConversationType::ChatRoom:
            topic->PullChatRoomByRoomId(targetId, nullptr, std::move(answer));
            break;
        default:
            topic->CreateSystem(type, targetId, nullptr, std::move(answer));
            break;
    }
}

}  // namespace vorn::chat
