#pragma once

#include "chat/foundation/entities/CsdkTextSecurityArgs.h"
#include "chat/foundation/slots/CsdkSecurityDp.h"

namespace vorn::chat {

// Text checks and reports of players, forwarded to the security manager. Any thread.
class CsdkSecurity {
public:
    // Before the service is initialised: (-99, "not use Init before ApiReq", false, content, {}).
    void CheckTextSecurity(const CsdkTextSecurityArgs& args,
                           CsdkSecurityDp::CsdkTextSecurityCallback callback);
    void ReportSecurity(const CsdkAccuseSecurityArgs& args,
                        CsdkSecurityDp::CsdkAccuseSecurityCallback callback);
};

}  // namespace vorn::chat
