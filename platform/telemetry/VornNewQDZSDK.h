/*
 * Gives callers one object for all telemetry operations and keeps no state of its own. Each call
 * fetches the VornNewQDZImpl instance and passes its arguments on, so checks, locking and error
 * handling happen there. Failures of Java calls are therefore logged there and not thrown to the
 * caller.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/telemetry/VornNewQDZImpl.h"

namespace vorn::platform {

// The telemetry facade: every operation forwards to VornNewQDZImpl. Same threads as the
// implementation.
class VornNewQDZSDK {
public:
    static VornNewQDZSDK& getInstance();

    // The result arrives through the listener, not as a return value. A null listener is refused
    // and nothing is sent.
    void qdzInit(std::shared_ptr<VornNewQDZInitListener> listener) {
        Impl().init(std::move(listener));
    }
    void setChannelInfo(const std::string& channelId, const std::string& appChannelId,
                        const std::string& imgChannelId) {
        Impl().setChannelInfo(channelId, appChannelId, imgChannelId);
    }
    void qdzSetDebug() { Impl().setDebug(); }
    void qdzCloseSDK() { Impl().closeSDK(); }
    std::string qdzGetDeviceID() { return Impl().getDeviceID(); }
    void qdzUploadTrackLog(const std::string& event_name, const QDZObject& properties) {
        Impl().uploadTrackLog(event_name, properties);
    }
    // The codes are plain integers, so values outside 0..6 can arrive; the implementation logs
    // them and sends nothing.
    void qdzUploadUserLog(int userEventType, const QDZObject& properties, int userType) {
        Impl().uploadUserLog(userEventType, properties, userType);
    }
    void qdzSetPublicAttribute(const QDZObject& properties) {
        Impl().setPublicAttribute(properties);
    }
    // Both an absent and an empty list are refused with a log message.
    void qdzDeletePublicAttribute(const std::optional<std::vector<std::string>>& names) {
        Impl().deletePublicAttribute(names);
    }
    void qdzClearPublicAttribute() { Impl().clearPublicAttribute(); }
    std::optional<QDZObject> qdzGetPublicAttribute() { return Impl().getPublicAttribute(); }
    void setDynamicProperties(std::shared_ptr<VornNewQDZDynamicCallback> callback) {
        Impl().setDynamicProperties(std::move(callback));
    }
    void qdzSetOaid(const std::string& oaid) { Impl().setOaid(oaid); }
    void qdzSetGaid(const std::string& gaid) { Impl().setGaid(gaid); }
    void qdzSetAdsJson(const std::string& adsJson) { Impl().setAdsJson(adsJson); }
    void qdzOnLogin(const std::string& account_id, const std::string& role_key) {
        Impl().onLogin(account_id, role_key);
    }
    void qdzOnLogout() { Impl().onLogout(); }
    // Set it before qdzInit if the sink is to hear of refused init steps.
    void setLogCallBack(std::shared_ptr<VornNewQDZLog> log) {
        Impl().setLogCallBack(std::move(log));
    }
    void qdzExit() { Impl(); }

private:
    VornNewQDZSDK() = default;
    static VornNewQDZImpl& Impl() { return VornNewQDZImpl::getInstance(); }
};

}  // namespace vorn::platform
