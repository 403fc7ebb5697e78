#pragma once

#include <array>
#include <string>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaBridge.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// The Android side of the chat utilities, through the engine's Java bridge. Nothing here
// throws: a failure becomes a console line and a null answer; off Android every call is a
// reported no-op.
class AndroidPlatformUtil {
public:
    // The static field "currentActivity" of the named Java class (the engine's player class).
    static engine::java::JavaObjectRef CurrentActivity(const std::string& MainActivityClassName);
};

// The chat SDK's Android proxy object, obtained once and cached.
class CsdkChatAndroid : public runtime::VLockSingleton<CsdkChatAndroid> {
public:
    static constexpr const char* AndroidChatProxyClass = "com.vorn.csdk.im.proxy.CSDKProxy";

    // The cached proxy, else the result of the proxy class's static "getInstance" (cached
    // when not null). A failure is the console warning "Platform android error: <error>"
    // and a null answer; the next call tries again. The activity class name is kept for
    // the callers' sake; the proxy class is fixed.
    engine::java::JavaObjectRef GetCSDKProxy4Android(const std::string& MainActivityClassName);

    // {"code":"CODE_ERROR","msg":<msg>}
    static std::string ErrorMsgJson(const std::string& msg);

protected:
    friend class runtime::VLockSingleton<CsdkChatAndroid>;
    CsdkChatAndroid() = default;

private:
    vorn::Mutex mutex_;
    engine::java::JavaObjectRef proxy_ GUARDED_BY(mutex_);
};

class PlatformPermissions {
public:
    static const std::array<const char*, 23> AndroidPermission;
    // Whether the user granted the permission (the activity's checkSelfPermission); false
    // off Android and on any failure.
    static bool HasAuthorizedPermission(const std::string& type);
};

}  // namespace vorn::chat
