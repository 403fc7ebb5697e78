#include "platform/telemetry/VornNewQDZSDK.h"

namespace vorn::platform {

VornNewQDZSDK& VornNewQDZSDK::getInstance() {
    static VornNewQDZSDK* instance = new VornNewQDZSDK();  // lives for the process
    return *instance;
}

}  // namespace vorn::platform
