/*
 * Builds a protobuf request for a text check or a player report, sends it through m_api to an
 * address taken from m_config, and turns the reply into the caller's callback. Both methods take
 * the same path: copy the args into the request, move it into the async call, and answer from a
 * lambda that owns the callback. Neither lambda captures this or args, so a reply does not depend
 * on either still being alive. Only the report checks its text before sending.
 */
#include "chat/connection/managers/CsdkSecurityMrg.h"

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"

namespace vorn::chat {
namespace {

namespace sentiment = zezedu::client::v3beta::dto::sentiment;

}  // namespace

CsdkSecurityMrg::CsdkSecurityMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                                 std::shared_ptr<CsdkChatConnApiUtil> api)
    : m_config(std::move(config)), m_api(std::move(api)) {}

void CsdkSecurityMrg::CheckText(const CsdkTextSecurityArgs& args,
                                CsdkSecurityDp::CsdkTextSecurityCallback callback) {
    sentiment::CheckTextRequest request;
    request.set_text(args._content);
    auto* options = request.mutable_reporttovornoptions();
    options->set_enabled(args._report);
    options->set_type(args._type);
    options->set_channel_id(args._channelID);
    // Writing through operator[] adds a new key and overwrites one already there, so no key
    // appears twice in the request.
    for (const auto& [key, value] : args.extend) (*options->mutable_extend_items())[key] = value;
    // The lambda takes its own copy of the text because args is only borrowed for this call, and
    // the callback must get the same text back with the result.
    m_api->ApiMessageCallAsyncV3<sentiment::CheckTextResponse, sentiment::CheckTextRequest>(
        m_config->httpPbApiV3().CheckTextApi(), std::move(request), {}, "CsdkSecurityMrg.CheckText",
        [callback = std::move(callback), content = args._content](
            CsdkChatCode code, std::string, std::shared_ptr<sentiment::CheckTextResponse> resp,
            std::shared_ptr<sentiment::CheckTextRequest>, std::any) {
            if (!callback) return;
            // Without a checked reply the text never counts as passed.
            if (code != CsdkChatCode::CODE_SUCCEED || !resp)
                return callback(code, false, content, {});
            // The words are handed over whatever passed() says, so a caller must judge by the flag
            // and not by an empty list.
            std::vector<std::string> words(resp->dirty_words().begin(), resp->dirty_words().end());
            callback(code, resp->passed(), content, words);
        });
}

void CsdkSecurityMrg::AccuseToVorn(const CsdkAccuseSecurityArgs& args,
                                   CsdkSecurityDp::CsdkAccuseSecurityCallback callback) {
    // The text is the one field checked here. This answer runs inside the call itself, before any
    // request is built.
    if (args._context.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "_context is null");
        return;
    }
    sentiment::AccuseToVornSentimentRequest request;
    auto* item = request.mutable_item();
    item->set_platform(args._platform);
    item->set_server_id(args._serverID);
    item->set_role_id(args._roleID);
    item->set_text(args._context);
    item->set_level(args._level);
    item->set_vip_level(args._vipLevel);
    // These three texts are set only when given; the fields above are set even when empty or zero.
    if (!args._roleName.empty()) item->set_role_name(args._roleName);
    if (!args._remark.empty()) item->set_remark(args._remark);
    if (!args._reason.empty()) item->set_reason(args._reason);
    m_api->ApiMessageCallAsyncV3<sentiment::AccuseToVornSentimentResponse,
                                 sentiment::AccuseToVornSentimentRequest>(
        m_config->httpPbApiV3().ReportToVornApi(), std::move(request), {},
        "CsdkSecurityMrg.AccuseToVorn",
        [callback = std::move(callback)](CsdkChatCode code, std::string msg,
                                         std::shared_ptr<sentiment::AccuseToVornSentimentResponse>,
                                         std::shared_ptr<sentiment::AccuseToVornSentimentRequest>,
                                         std::any) {
            // The reply's body is ignored: code and msg alone tell the outcome.
            if (callback) callback(code, msg);
        });
}

}  // namespace vorn::chat
