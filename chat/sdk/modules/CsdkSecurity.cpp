/*
 * Forwards text checks and player reports to the security manager. Without a manager the callback
 * is answered at once with CODE_ERROR and nothing is sent; otherwise the callback moves on with
 * the request.
 */
#include "chat/sdk/modules/CsdkSecurity.h"

#include "chat/connection/managers/CsdkSecurityMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"

namespace vorn::chat {
namespace {

constexpr const char* kNotInit = "not use Init before ApiReq";

// Null as long as the service has no managers, so both callers must test the result before use.
std::shared_ptr<CsdkSecurityMrg> SecurityMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkSecurityMrg : nullptr;
}

}  // namespace

void CsdkSecurity::CheckTextSecurity(const CsdkTextSecurityArgs& args,
                                     CsdkSecurityDp::CsdkTextSecurityCallback callback) {
    auto mrg = SecurityMrg();
    // A missing manager counts as not passed, so a game that looks only at the flag does not take
    // unchecked text for approved.
    if (!mrg) {
        // The context is the checked text, as in the manager's own failures.
        if (callback) callback(CsdkChatCode::CODE_ERROR, false, args._content, {});
        return;
    }
    mrg->CheckText(args, std::move(callback));
}

void CsdkSecurity::ReportSecurity(const CsdkAccuseSecurityArgs& args,
                                  CsdkSecurityDp::CsdkAccuseSecurityCallback callback) {
    auto mrg = SecurityMrg();
    if (!mrg) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, kNotInit);
        return;
    }
    mrg->AccuseToVorn(args, std::move(callback));
}

}  // namespace vorn::chat
