/*
 * Keeps the one VornUSDK object, builds it on first use with the Android implementation, and can
 * tear it down together with the state it shares with the callback, dispatcher and log classes.
 */
#include "platform/sdk/VornUSDK.h"

#include "platform/sdk/MainThreadDispatcher.h"
#include "platform/sdk/PlatformCallbackListener.h"
#include "platform/sdk/SDKForAndroid.h"
#include "platform/sdk/UDebug.h"

namespace vorn::platform {
namespace {
std::unique_ptr<VornUSDK> g_instance;  // main thread
}

VornUSDK::VornUSDK() : SDK(std::make_unique<SDKForAndroid>()) {}

VornUSDK& VornUSDK::getInstance() {
    // The constructor is private, so make_unique could not call it. The check takes no lock, which
    // is why callers must stay on the main thread.
    if (!g_instance) g_instance.reset(new VornUSDK());
    return *g_instance;
}

bool VornUSDK::HasInstance() {
    return g_instance != nullptr;
}

void VornUSDK::ResetForTests() {
    // References obtained from getInstance dangle from here on; the next getInstance builds a new
    // facade.
    g_instance.reset();
    *SDKBase::userInfo = UserInfo{};
    VornUSDKCallback::Clear();
    PlatformCallbackListener::ClearPending();
    MainThreadDispatcher::ClearPending();
    UDebug::Reset();
}

void VornUSDK::ReportAccountInfo_Android(const std::string& serverId, const std::string& serverName,
                                         const std::string& roleId, const std::string& roleName,
                                         const std::string& cpExt) {
    // Logs only the operation's name, not the account values.
    UDebug::Log("ReportAccountInfo_Android");
    SDK->ReportAccountInfo_Android(serverId, serverName, roleId, roleName, cpExt);
}

}  // namespace vorn::platform
