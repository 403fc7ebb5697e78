#pragma once

#include <memory>

#include "chat/foundation/entities/CsdkTextSecurityArgs.h"
#include "chat/foundation/slots/CsdkSecurityDp.h"

namespace vorn::chat {

class CsdkChatConnApiUtil;
class CsdkChatConnInitConfig;

// The content-safety requests: a text checked against the operator's filter (optionally
// reported with it) and a player reported with the offending text. Each answers its callback
// once, on the main thread, or at once for the report's missing text; a missing callback drops
// the answer. No state; any thread.
class CsdkSecurityMrg {
public:
    explicit CsdkSecurityMrg(std::shared_ptr<CsdkChatConnInitConfig> config,
                             std::shared_ptr<CsdkChatConnApiUtil> api);

    // (2000, passed, the text, the offending words in reply order); any other code: (code,
    // false, the text, no words), never passed.
    void CheckText(const CsdkTextSecurityArgs& args,
                   CsdkSecurityDp::CsdkTextSecurityCallback callback);
    // (code, msg) of the family whatever the code; an empty text: (2001, "_context is null").
    void AccuseToVorn(const CsdkAccuseSecurityArgs& args,
                      CsdkSecurityDp::CsdkAccuseSecurityCallback callback);

private:
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
};

}  // namespace vorn::chat
