#pragma once

#include <any>
#include <memory>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;

// Posts the data layer's message requests (send, newest, history) and the public modules'
// newer-generation ones (translate, delete, clean up, revoke) as they are given, and hands
// every reply to the caller unchanged, on the main thread. No state; any thread.
class CsdkMessageMrg : public std::enable_shared_from_this<CsdkMessageMrg> {
public:
    using MessageSendRequest = zezedu::client::v2::dto::message::MessageSendRequest;
    using MessageNewRequest = zezedu::client::v2::dto::message::MessageNewRequest;
    using MessageHistoryRequest = zezedu::client::v2::dto::message::MessageHistoryRequest;
    using MessageTranslateRequest = zezedu::client::v3beta::dto::message::MessageTranslateRequest;
    using MessageDeleteRequest = zezedu::client::v3beta::dto::message::MessageDeleteRequest;
    using MessageCleanupRequest = zezedu::client::v3beta::dto::message::MessageCleanupRequest;
    using MessageRevokeRequest = zezedu::client::v3beta::dto::message::MessageRevokeRequest;

    using SendCall =
        OnHttpObjResp<zezedu::client::v2::dto::message::MessageSendResponse, MessageSendRequest>;
    using NewCall =
        OnHttpObjResp<zezedu::client::v2::dto::message::MessageNewResponse, MessageNewRequest>;
    using HistoryCall =
        OnHttpObjRespHistory<zezedu::client::v2::dto::message::MessageHistoryResponse,
                             MessageHistoryRequest>;
    using TranslateCall =
        OnHttpObjResp<zezedu::client::v3beta::dto::message::MessageTranslateResponse,
                      MessageTranslateRequest>;
    using DeleteCall = OnHttpObjResp<zezedu::client::v3beta::dto::message::MessageDeleteResponse,
                                     MessageDeleteRequest>;
    using CleanupCall = OnHttpObjResp<zezedu::client::v3beta::dto::message::MessageCleanupResponse,
                                      MessageCleanupRequest>;
    using RevokeCall = OnHttpObjResp<zezedu::client::v3beta::dto::message::MessageRevokeResponse,
                                     MessageRevokeRequest>;

    explicit CsdkMessageMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                            std::shared_ptr<CsdkChatConnApiUtil> api);

    void Send(MessageSendRequest request, std::string mark, SendCall callback, std::any extra = {});
    void New(MessageNewRequest request, std::string mark, NewCall callback, std::any extra = {});
    // The history callback travels with the request to the reply.
    void History(CsdkMsgHistoryDp::MsgHistoryPullCall call, MessageHistoryRequest request,
                 std::string mark, HistoryCall callback, std::any extra = {});

    // A TRACK line on the reply, then the caller's callback with the family's result.
    void Translate(MessageTranslateRequest request, TranslateCall callback);
    void Delete(MessageDeleteRequest request, DeleteCall callback);
    void Cleanup(MessageCleanupRequest request, CleanupCall callback);
    void WithdrawMessage(MessageRevokeRequest request, RevokeCall callback);

private:
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
};

}  // namespace vorn::chat
