#pragma once

#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"

namespace vorn::chat {

// Callback types of text checks and reports; the security manager calls the callback it
// was given. Instances carry nothing.
class CsdkSecurityDp {
public:
    // code, pass, context, unsafeContextList
    using CsdkTextSecurityCallback =
        Delegate<CsdkChatCode, bool, std::string, std::vector<std::string>>;
    using CsdkAccuseSecurityCallback = Delegate<CsdkChatCode, std::string>;
};

}  // namespace vorn::chat
