/*
 * Bridges C++ callers to the telemetry library's Java singleton and brings its init result back.
 * Outgoing calls turn property maps into JSON and go through Singleton, mostly by way of Java(),
 * which turns exceptions into log lines. The init result comes back through NewQDZSDKInitCallback
 * to the stored listener. Listener, dynamic callback, log sink and Java class live in file-level
 * slots, because the library's threads reach them too. init stores the listener before its first
 * Java call, so that an early answer finds it.
 */
#include "platform/telemetry/VornNewQDZImpl.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "platform/telemetry/NewQDZSDKInitCallback.h"
#include "platform/telemetry/UserEventType.h"
#include "platform/telemetry/VornNewQDZConfig.h"
#include "platform/telemetry/VornNewQDZDynamic.h"

namespace vorn::platform {

using engine::java::JavaClassRef;
using engine::java::JavaObjectRef;
using engine::java::JavaProxyPtr;
using engine::java::JavaVM;

namespace {
// Held just to copy, replace or reset the slots below. Java calls and user callbacks run after its
// release, so a callback may call back into this class without deadlock.
vorn::Mutex g_mutex;
std::shared_ptr<VornNewQDZInitListener> g_listener GUARDED_BY(g_mutex);
std::shared_ptr<VornNewQDZDynamicCallback> g_dynamic GUARDED_BY(g_mutex);
std::shared_ptr<VornNewQDZLog> g_log GUARDED_BY(g_mutex);
std::optional<JavaClassRef> g_javaClass GUARDED_BY(g_mutex);
}  // namespace

VornNewQDZImpl& VornNewQDZImpl::getInstance() {
    static VornNewQDZImpl* instance = new VornNewQDZImpl();  // lives for the process
    return *instance;
}

// Returns a counted copy, so the listener outlives its call even if another thread replaces it
// meanwhile.
std::shared_ptr<VornNewQDZInitListener> VornNewQDZImpl::vornQDZListener() {
    vorn::MutexLock lock(g_mutex);
    return g_listener;
}

std::shared_ptr<VornNewQDZDynamicCallback> VornNewQDZImpl::mVornNewQDZDynamicCallback() {
    vorn::MutexLock lock(g_mutex);
    return g_dynamic;
}

void VornNewQDZImpl::ResetForTests() {
    vorn::MutexLock lock(g_mutex);
    g_listener.reset();
    g_dynamic.reset();
    g_log.reset();
    g_javaClass.reset();
}

// The sink is copied under the lock and called outside it, so logMessage may itself call
// setLogCallBack.
void VornNewQDZImpl::mLog(const std::string& text) {
    std::shared_ptr<VornNewQDZLog> sink;
    {
        vorn::MutexLock lock(g_mutex);
        sink = g_log;
    }
    if (sink) sink->logMessage(text);
}

void VornNewQDZImpl::setLogCallBack(std::shared_ptr<VornNewQDZLog> log) {
    vorn::MutexLock lock(g_mutex);
    g_log = std::move(log);
}

// A failed lookup is logged and gives an empty reference; init still passes that on to the
// library.
JavaObjectRef VornNewQDZImpl::getActivity() {
    try {
        return JavaClassRef(JavaVM::kPlayerClass)
            .GetStatic<JavaObjectRef>(JavaVM::kCurrentActivity);
    } catch (const std::exception& e) {
        Failed("currentActivity", e);
        return {};
    }
}

// Finds the Java class once and asks it for the instance on every call. The lookup runs without
// the lock, so two threads may both do it at first; the later store simply replaces the earlier
// one.
JavaObjectRef VornNewQDZImpl::Singleton() {
    std::optional<JavaClassRef> cls;
    {
        vorn::MutexLock lock(g_mutex);
        cls = g_javaClass;
    }
    if (!cls) {
        cls.emplace(kJavaClass);  // throws when the library is missing; looked up again later
        vorn::MutexLock lock(g_mutex);
        g_javaClass = cls;
    }
    return cls->CallStatic<JavaObjectRef>("getInstance");
}

void VornNewQDZImpl::Failed(const char* method, const std::exception& e) {
    // The arguments stay out of the line: setInitValue carries the access key secret.
    std::string line = std::string("VornNewQDZ ") + method + " failed: " + e.what();
    engine::Debug::LogError(line);
    mLog(line);
}

// Only the singleton lookup and the Java call are covered by the catch. Arguments such as
// serialized properties are built by the caller beforehand, outside it.
template <class... A>
void VornNewQDZImpl::Java(const char* method, A&&... args) {
    try {
        Singleton().Call(method, std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Failed(method, e);
    }
}

// A null listener stops here and leaves an earlier listener in place; a valid one replaces it.
void VornNewQDZImpl::init(std::shared_ptr<VornNewQDZInitListener> listener) {
    if (!listener) {
        mLog("当前传入VornNewQDZListener为null，请自检");
        return;
    }
    {
        vorn::MutexLock lock(g_mutex);
        g_listener = std::move(listener);
    }
    auto config = VornNewQDZConfig::Load();
    // A refused step ends the init; the listener hears it once, as the library's own failure,
    // since the library's answer will never come.
    const char* step = "setSdkType";
    // step names the call in progress, so an exception from setInitValue reaches the listener as
    // "setInitValue refused: " and the exception's text.
    try {
        Singleton().Call(step, std::string(kSdkType));
        step = "setInitValue";
        Singleton().Call(step, config.getAppKey(), config.getEndpoint(), config.getAccesskeyID(),
                         config.getAccessKeySecret(), config.getLogProjectName(),
                         config.getLogStoreName());
        step = "init";
        // The proxy keeps a raw pointer to this object, which stays valid because the single
        // instance is never deleted.
        Singleton().Call(step, getActivity(),
                         JavaProxyPtr(std::make_shared<NewQDZSDKInitCallback>(this)));
    } catch (const std::exception& e) {
        Failed(step, e);
        onVornNewQDZSDKInitFailed(std::string(step) + " refused: " + e.what());
    }
}

void VornNewQDZImpl::onVornNewQDZSDKInitSuccess() {
    if (auto l = vornQDZListener()) l->onVornNewQDZSDKInitSuccess();
}

// Runs on the library's thread when the proxy delivers the failure, but on init's calling thread
// when a step throws.
void VornNewQDZImpl::onVornNewQDZSDKInitFailed(const std::string& msg) {
    if (auto l = vornQDZListener()) l->onVornNewQDZSDKInitFailed(msg);
}

void VornNewQDZImpl::setChannelInfo(const std::string& channelId, const std::string& appChannelId,
                                    const std::string& imgChannelId) {
    Java("setChannelInfo", channelId, appChannelId, imgChannelId);
}

void VornNewQDZImpl::setDebug() {
    Java("setDebug");
}
void VornNewQDZImpl::closeSDK() {
    Java("closeQDZ");
}

std::string VornNewQDZImpl::getDeviceID() {
    try {
        return Singleton().Call<std::string>("getDeviceId");
    } catch (const std::exception& e) {
        Failed("getDeviceId", e);
        return {};
    }
}

void VornNewQDZImpl::uploadTrackLog(const std::string& event_name, const QDZObject& properties) {
    Java("uploadTrackLogValue", event_name, VornQDZJson::Serialize(properties));
}

// Both codes are checked before anything is sent. Codes 2 and 1 send "user_add" and "ACCOUNT"; if
// both codes are bad, only the event type is reported.
void VornNewQDZImpl::uploadUserLog(int userEventType, const QDZObject& properties, int userType) {
    const char* eventText = UserEventTypeText(userEventType);
    if (!eventText) {
        mLog("当前方法<uploadUserLog>调用无效，请传入正确的UserEventType值");
        return;
    }
    const char* typeName = UserTypeName(userType);
    if (!typeName) {
        mLog("当前方法<uploadUserLog>调用无效，请传入正确的UserType值");
        return;
    }
    Java("uploadUserLogValue", std::string(eventText), VornQDZJson::Serialize(properties),
         std::string(typeName));
}

void VornNewQDZImpl::setPublicAttribute(const QDZObject& properties) {
    Java("setPublicAttributeValue", VornQDZJson::Serialize(properties));
}

void VornNewQDZImpl::deletePublicAttribute(const std::optional<std::vector<std::string>>& names) {
    if (!names) {
        mLog("当前方法<deletePublicAttribute>调用无效，请传入不为空的HashSet<string>");
        return;
    }
    if (names->empty()) {
        mLog("当前方法<deletePublicAttribute>调用无效，请传入属性数量不为0的HashSet<string>");
        return;
    }
    // All names are checked before the text is built, so one bad name refuses the whole list.
    for (auto& n : *names) {
        if (n.find(kSeparator) != std::string::npos) {
            mLog("当前方法<deletePublicAttribute>调用无效，属性名不能包含分隔符,vornqdzsdk");
            return;
        }
    }
    std::string text = "{";
    // Each name is followed by the separator and a comma, and pop_back drops the last comma: a and
    // b give "{a,vornqdzsdk,b,vornqdzsdk}".
    for (auto& n : *names) text += n + ",vornqdzsdk,";
    text.pop_back();
    text += "}";
    Java("deletePublicAttributeValue", text);
}

void VornNewQDZImpl::clearPublicAttribute() {
    Java("clearPublicAttribute");
}

// No value means a failed call, no text from Java, or text that Deserialize rejects; an empty
// attribute set is a present, empty object.
std::optional<QDZObject> VornNewQDZImpl::getPublicAttribute() {
    std::optional<std::string> text;
    try {
        text = Singleton().Call<std::optional<std::string>>("getPublicAttributeValue");
    } catch (const std::exception& e) {
        Failed("getPublicAttributeValue", e);
        return std::nullopt;
    }
    if (!text) return std::nullopt;
    return VornQDZJson::Deserialize(*text);
}

// The callback is stored before the proxy is registered, so the library's first request finds it.
// A null callback is accepted and makes the proxy answer "{}".
void VornNewQDZImpl::setDynamicProperties(std::shared_ptr<VornNewQDZDynamicCallback> callback) {
    {
        vorn::MutexLock lock(g_mutex);
        g_dynamic = std::move(callback);
    }
    Java("dynamicPublicAttributeValue", JavaProxyPtr(std::make_shared<VornNewQDZDynamic>()));
}

void VornNewQDZImpl::setOaid(const std::string& oaid) {
    Java("setOaid", oaid);
}
void VornNewQDZImpl::setGaid(const std::string& gaid) {
    Java("setGaid", gaid);
}
void VornNewQDZImpl::setAdsJson(const std::string& adsJson) {
    Java("setAdsJson", adsJson);
}

void VornNewQDZImpl::onLogin(const std::string& account_id, const std::string& role_key) {
    Java("onLogin", account_id, role_key);
}

void VornNewQDZImpl::onLogout() {
    Java("onLogout");
}

}  // namespace vorn::platform
