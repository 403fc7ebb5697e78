#pragma once

#include "chat/foundation/entities/CsdkTextSecurityArgs.h"
#include "chat/foundation/slots/CsdkSecurityDp.h"

namespace vorn::chat {

// Text checks and reports of players, forwarded to the security manager. Any thread.
class CsdkSecurity {
public:
    // Answered (code, passed, the checked text, the words that failed it); a text is never
    // passed without the service's checked reply. Before the service is initialised: (-99,
    // false, the text, none).
    void CheckTextSecurity(const CsdkTextSecurityArgs& args,
                           CsdkSecurityDp::CsdkTextSecurityCallback callback);
    void ReportSecurity(const CsdkAccuseSecurityArgs& args,
                        CsdkSecurityDp::CsdkAccuseSecurityCallback callback);
};

}  // namespace vorn::chat
