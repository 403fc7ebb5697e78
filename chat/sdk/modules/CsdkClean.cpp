/*
 * Builds protobuf requests that delete, clean up or revoke messages and hands them to the message
 * manager, whose reply lambda passes the code and text to the game's callback. Each operation
 * settles its refusals on the calling thread before a request is built, then fills the session key
 * through one helper. What differs is the target id in that key: the other user's role id, the
 * conversation's target id or its V3 target id, depending on the operation and the conversation
 * type.
 */
#include "chat/sdk/modules/CsdkClean.h"

#include "chat/connection/managers/CsdkMessageMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "client/v3beta/dto/message/message_dto.pb.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

namespace v3 = zezedu::client::v3beta::dto::message;

constexpr const char* kNotInit = "not use Init before ApiReq";

// Looked up afresh on each call; null covers both a missing manager set and a set without a
// message manager.
std::shared_ptr<CsdkMessageMrg> MessageMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkMessageMrg : nullptr;
}

// The conversation type goes through int into the protobuf enum, so both enums must keep the same
// numbers. The target id is the caller's choice.
template <class Key>
void FillKey(Key* key, const CsdkChatConversation& c, const std::string& targetId) {
    key->set_serverid(c.ServerID());
    key->set_targetid(targetId);
    key->set_sessiontype(static_cast<zezedu::client::v3beta::dto::message::model::SessionType>(
        static_cast<int>(c.Type())));
}

// Empty when the conversation has no user profile; Delete and CleanUp still send the request with
// that empty target.
std::string OtherRoleId(const CsdkChatConversation& c) {
    auto profile = c.UserProfile();
    return profile ? profile->roleId : std::string();
}

}  // namespace

void CsdkClean::Delete(const Conversation& conversation, const std::string& msgid,
                       DeleaCallBack deleaCallBack) {
    // This test runs before the manager lookup, so a null or non-single conversation gets
    // CODE_FAIL even when there is no manager.
    if (!conversation || conversation->Type() != CsdkChatConversationType::Single) {
        engine::Debug::Log(kNotSingle);
        if (deleaCallBack)
            deleaCallBack(CsdkChatCode::CODE_FAIL,
                          "delete message: the conversation is not a single conversation");
        return;
    }
    auto mrg = MessageMrg();
    if (!mrg) {
        if (deleaCallBack) deleaCallBack(CsdkChatCode::CODE_ERROR, kNotInit);
        return;
    }
    v3::MessageDeleteRequest request;
    FillKey(request.mutable_sessionkey(), *conversation, OtherRoleId(*conversation));
    request.add_msgids(msgid);
    mrg->Delete(std::move(request),
                [deleaCallBack](CsdkChatCode code, std::string msg, auto, auto, std::any) {
                    if (deleaCallBack) deleaCallBack(code, std::move(msg));
                });
}

void CsdkClean::CleanUp(const Conversation& conversation, CleanUpCallBack cleanUpCallBack) {
    auto mrg = MessageMrg();
    if (!conversation || !mrg) {
        // A null conversation outranks a missing manager: with both, the answer is CODE_FAIL, not
        // CODE_ERROR.
        if (cleanUpCallBack)
            cleanUpCallBack(conversation ? CsdkChatCode::CODE_ERROR : CsdkChatCode::CODE_FAIL,
                            conversation ? kNotInit : "conversation is null");
        return;
    }
    const std::string target = conversation->Type() == CsdkChatConversationType::Single
                                   ? OtherRoleId(*conversation)
                                   : conversation->TargetID();
    v3::MessageCleanupRequest request;
    FillKey(request.mutable_sessionkey(), *conversation, target);
    mrg->Cleanup(std::move(request),
                 [cleanUpCallBack](CsdkChatCode code, std::string msg, auto, auto, std::any) {
                     if (cleanUpCallBack) cleanUpCallBack(code, std::move(msg));
                 });
}

void CsdkClean::WithdrawMessage(const Conversation& conversation, const std::string& msgId,
                                WithdrawMessageCallBack withdrawMessagecallBack) {
    auto mrg = MessageMrg();
    if (!conversation || !mrg) {
        if (withdrawMessagecallBack)
            withdrawMessagecallBack(
                conversation ? CsdkChatCode::CODE_ERROR : CsdkChatCode::CODE_FAIL,
                conversation ? kNotInit : "conversation is null", "");
        return;
    }
    v3::MessageRevokeRequest request;
    FillKey(request.mutable_sessionkey(), *conversation, conversation->TargetIDV3());
    request.set_msgid(msgId);
    mrg->WithdrawMessage(
        std::move(request), [withdrawMessagecallBack](CsdkChatCode code, std::string msg, auto resp,
                                                      auto req, std::any) {
            const std::string requestText = req ? req->ShortDebugString() : std::string();
            // The message text is copied here, not moved as in the other replies, because the log
            // line below still reads it.
            if (withdrawMessagecallBack) withdrawMessagecallBack(code, msg, requestText);
            engine::Debug::Log(ToString(code) + "=====" + msg +
                               "=======resp:" + (resp ? resp->ShortDebugString() : "") +
                               "=============request:" + requestText + "***====extra:");
        });
}

}  // namespace vorn::chat
