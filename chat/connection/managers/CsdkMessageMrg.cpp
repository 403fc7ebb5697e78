/*
 * Forwards message requests to the shared API helper, taking the endpoint for each from the
 * connection config. Send, New and History log a numbered line and pass the caller's mark, extra
 * and callback straight to the helper, so their replies are not logged here. The other calls go
 * through one template, which wraps the callback so that the reply is logged before the caller
 * hears of it.
 */
#include "chat/connection/managers/CsdkMessageMrg.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/protocol/text/ProtoText.h"

namespace vorn::chat {
namespace {

// "[N]++++++ CsdkMessageMrg.<name>=>" + gap + "arg:{0} | mark:{1} | extra:{2}"
void LogPost(int number, const char* name, const char* gap,
             const google::protobuf::Message& request, const std::string& mark,
             const std::any& extra) {
    // The lambda captures by reference, so it has to run before this function returns. The gap
    // changes spacing alone: two blanks for Send, one for New and History.
    LogHelper::LogTrack([&] {
        return "[" + std::to_string(number) + "]++++++ CsdkMessageMrg." + name + "=>" + gap +
               "arg:" + ProtoText::ToJson(request) + " | mark:" + mark +
               " | extra:" + CsdkManagerLog::ExtraText(extra);
    });
}

void LogEnter(const char* name, const google::protobuf::Message& request) {
    LogHelper::LogTrack([&] {
        return std::string("[CSDK]++++++CsdkMessageMrg.") + name +
               " enter => arg:" + ProtoText::ToJson(request) + " ";
    });
}

// The newer generation's posts: a fixed mark, no extra, a reply line before the caller's
// callback.
template <class Resp, class Req>
void PostV3(CsdkChatConnApiUtil& api, const std::string& url, Req request, const char* name,
            const char* mark, OnHttpObjResp<Resp, Req> callback) {
    // The reply lambda keeps name as a bare pointer and may run after this function has returned,
    // so callers must pass text that outlives the request; the callers here pass string literals.
    api.ApiMessageCallAsyncV3<Resp, Req>(
        url, std::move(request), {}, mark,
        [name, callback = std::move(callback)](CsdkChatCode code, std::string msg,
                                               std::shared_ptr<Resp> resp, std::shared_ptr<Req> req,
                                               std::any extra) {
            // Logged before msg is moved into the callback below; in the reverse order the line
            // could show an emptied text.
            LogHelper::LogTrack([&] {
                return std::string("[CSDK]++++++CsdkMessageMrg.") + name +
                       " callback=> code:" + ToString(code) + " | msg:" + msg;
            });
            // An empty callback is allowed, and the reply is then just logged.
            if (callback) callback(code, std::move(msg), std::move(resp), std::move(req), extra);
        });
}

}  // namespace

CsdkMessageMrg::CsdkMessageMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                               std::shared_ptr<CsdkChatConnApiUtil> api)
    : m_config(std::move(config)), m_api(std::move(api)) {}

void CsdkMessageMrg::Send(MessageSendRequest request, std::string mark, SendCall callback,
                          std::any extra) {
    // Logging comes first because the post below moves request, extra and mark away.
    LogPost(5, "Send", "  ", request, mark, extra);
    m_api->ApiMessageCallAsync(m_config->httpPbApi().MessageSend(), std::move(request),
                               std::move(extra), std::move(mark), std::move(callback));
}

void CsdkMessageMrg::New(MessageNewRequest request, std::string mark, NewCall callback,
                         std::any extra) {
    LogPost(6, "New", " ", request, mark, extra);
    m_api->ApiMessageCallAsync(m_config->httpPbApi().MessageNew(), std::move(request),
                               std::move(extra), std::move(mark), std::move(callback));
}

void CsdkMessageMrg::History(CsdkMsgHistoryDp::MsgHistoryPullCall call,
                             MessageHistoryRequest request, std::string mark, HistoryCall callback,
                             std::any extra) {
    LogPost(7, "History", " ", request, mark, extra);
    // Unlike Send and New, the helper gets the pull call ahead of the endpoint, together with a
    // callback of the history type.
    m_api->ApiMessageCallAsync(std::move(call), m_config->httpPbApi().MessageHistory(),
                               std::move(request), std::move(extra), std::move(mark),
                               std::move(callback));
}

void CsdkMessageMrg::Translate(MessageTranslateRequest request, TranslateCall callback) {
    LogEnter("Translate", request);
    PostV3(*m_api, m_config->httpPbApiV3().MessageTranslate(), std::move(request), "Translate",
           "Translate", std::move(callback));
}

void CsdkMessageMrg::Delete(MessageDeleteRequest request, DeleteCall callback) {
    LogEnter("Delete", request);
    // Delete posts to InfoToAllVornApi and Cleanup to InfoToVornApi; the names differ by one word,
    // so take care not to swap them.
    PostV3(*m_api, m_config->httpPbApiV3().InfoToAllVornApi(), std::move(request), "Delete",
           "Delete", std::move(callback));
}

void CsdkMessageMrg::Cleanup(MessageCleanupRequest request, CleanupCall callback) {
    LogEnter("Cleanup", request);
    PostV3(*m_api, m_config->httpPbApiV3().InfoToVornApi(), std::move(request), "Cleanup",
           "Cleanup", std::move(callback));
}

void CsdkMessageMrg::WithdrawMessage(MessageRevokeRequest request, RevokeCall callback) {
    // No enter line is written for this call. The mark sent is Withdraw, while the reply line
    // prints WithdrawMessage.
    PostV3(*m_api, m_config->httpPbApiV3().InfoToRevokeApi(), std::move(request), "WithdrawMessage",
           "Withdraw", std::move(callback));
}

}  // namespace vorn::chat
