#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/java/JavaBridge.h"
#include "platform/telemetry/VornNewQDZListeners.h"
#include "platform/telemetry/VornQDZJson.h"

namespace vorn::platform {

// Calls the telemetry library's Java singleton ("com.qdzvorn.data.VornQDZ", static
// "getInstance") by method name on the caller's thread; property maps go as VornQDZJson text.
// A Java call that fails is logged at ERROR (never with its arguments) and answers the empty
// value. Its statics are shared with the library's threads and sit behind one lock; listeners
// and the log sink are called outside it.
class VornNewQDZImpl final : public VornNewQDZCallbackListener {
public:
    static constexpr const char* kJavaClass = "com.qdzvorn.data.VornQDZ";
    // The SDK-type name that tells the library which engine hosts it.
    static constexpr const char* kSdkType = "vorn";
    static constexpr const char* kSeparator = ",vornqdzsdk";

    static VornNewQDZImpl& getInstance();

    void init(std::shared_ptr<VornNewQDZInitListener> listener);
    void setChannelInfo(const std::string& channelId, const std::string& appChannelId,
                        const std::string& imgChannelId);
    void setDebug();
    void closeSDK();
    std::string getDeviceID();
    void uploadTrackLog(const std::string& event_name, const QDZObject& properties);
    void uploadUserLog(int userEventType, const QDZObject& properties, int userType);
    void setPublicAttribute(const QDZObject& properties);
    // Nothing for none; names containing ",vornqdzsdk" are refused (they would split apart).
    void deletePublicAttribute(const std::optional<std::vector<std::string>>& names);
    void clearPublicAttribute();
    std::optional<QDZObject> getPublicAttribute();
    void setDynamicProperties(std::shared_ptr<VornNewQDZDynamicCallback> callback);
    void setOaid(const std::string& oaid);
    void setGaid(const std::string& gaid);
    void setAdsJson(const std::string& adsJson);
    void onLogin(const std::string& account_id, const std::string& role_key);
    void onLogout();
    void setLogCallBack(std::shared_ptr<VornNewQDZLog> log);

    void onVornNewQDZSDKInitSuccess() override;
    void onVornNewQDZSDKInitFailed(const std::string& msg) override;

    static std::shared_ptr<VornNewQDZInitListener> vornQDZListener();
    static std::shared_ptr<VornNewQDZDynamicCallback> mVornNewQDZDynamicCallback();
    // Passes the text to the log sink when one is set.
    void mLog(const std::string& text);
    engine::java::JavaObjectRef getActivity();

    // Forgets listeners, sink and the Java class (tests).
    static void ResetForTests();

private:
    VornNewQDZImpl() = default;
    engine::java::JavaObjectRef Singleton();
    template <class... A>
    void Java(const char* method, A&&... args);
    void Failed(const char* method, const std::exception& e);
};

}  // namespace vorn::platform
