/*
 * Reaches Java objects from chat code and turns failures into log lines and null or false answers.
 * Platform checks come before Java calls, so elsewhere the bridge is not touched. A permission
 * query first fetches the player's current activity and then asks that object, while the SDK proxy
 * is fetched through its own class and kept in the singleton under a mutex. Exceptions are caught
 * where the Java call is made, so callers test the result instead of catching.
 */
#include "chat/foundation/utils/CsdkChatAndroid.h"

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/json/VJsonText.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

using engine::java::JavaClassRef;
using engine::java::JavaObjectRef;

// Gate for the activity and permission calls: the caller returns its own empty answer on false,
// and the name passed in tells which call was skipped in the log.
bool OnAndroid(const char* what) {
    if (engine::Application::platform() == engine::PlatformKind::Android) return true;
    engine::Debug::LogWarning(std::string(what) + ": not on Android, nothing done");
    return false;
}

}  // namespace

JavaObjectRef AndroidPlatformUtil::CurrentActivity(const std::string& MainActivityClassName) {
    if (!OnAndroid("AndroidPlatformUtil.CurrentActivity")) return {};
    try {
        return JavaClassRef(MainActivityClassName).GetStatic<JavaObjectRef>("currentActivity");
    } catch (const std::exception& e) {
        engine::Debug::LogError("AndroidPlatformUtil.CurrentActivity: no current activity on " +
                                MainActivityClassName + ": " + e.what());
        return {};
    }
}

JavaObjectRef CsdkChatAndroid::GetCSDKProxy4Android(const std::string&) {
    {
        // The lock covers just the cache check and is released before the Java call, so a slow
        // getInstance does not hold up other threads at this mutex.
        vorn::MutexLock lock(mutex_);
        if (!proxy_.isNull()) return proxy_;
    }
    if (engine::Application::platform() != engine::PlatformKind::Android) {
        engine::Debug::LogWarning("Platform android error: not on Android");
        return {};
    }
    try {
        auto proxy = JavaClassRef(AndroidChatProxyClass).CallStatic<JavaObjectRef>("getInstance");
        vorn::MutexLock lock(mutex_);
        // Two threads can both find the cache empty and both call getInstance. The second check
        // keeps the first non-null proxy stored, and both threads return that one. A null result
        // leaves the cache empty, so a later call asks again.
        if (proxy_.isNull()) proxy_ = proxy;
        return proxy_;
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("Platform android error: ") + e.what());
        return {};
    }
}

std::string CsdkChatAndroid::ErrorMsgJson(const std::string& msg) {
    VJsonMap map;
    map.Set("code", CsdkChatCode::CODE_ERROR);
    map.Set("msg", msg);
    return VJsonText::Serialize(map);
}

// The count is part of the type and is repeated in the header, so adding or removing an entry
// means changing both. With fewer entries than the count, the remaining slots would be null
// pointers.
const std::array<const char*, 23> PlatformPermissions::AndroidPermission = {
    "android.permission.INTERNET",
    "android.permission.READ_PHONE_STATE",
    "android.permission.READ_EXTERNAL_STORAGE",
    "android.permission.WRITE_EXTERNAL_STORAGE",
    "android.permission.ACCESS_WIFI_STATE",
    "android.permission.ACCESS_NETWORK_STATE",
    "android.permission.GET_TASKS",
    "android.permission.BLUETOOTH",
    "android.permission.REQUEST_INSTALL_PACKAGES",
    "android.permission.MODIFY_AUDIO_SETTINGS",
    "android.permission.RECORD_AUDIO",
    "android.permission.ACCESS_BACKGROUND_LOCATION",
    "android.permission.WAKE_LOCK",
    "android.permission.SYSTEM_ALERT_WINDOW",
    "android.permission.CHANGE_WIFI_STATE",
    "android.permission.CHANGE_NETWORK_STATE",
    "android.permission.ACCESS_COARSE_LOCATION",
    "android.permission.ACCESS_FINE_LOCATION",
    "android.permission.SYSTEM_OVERLAY_WINDOW",
    "android.permission.ACCESS_COARSE_UPDATES",
    "android.permission.WRITE_SETTINGS",
    "android.permission.BATTERY_STATS",
    "android.permission.MOUNT_UNMOUNT_FILESYSTEMS",
};

bool PlatformPermissions::HasAuthorizedPermission(const std::string& type) {
    if (!OnAndroid("PlatformPermissions.HasAuthorizedPermission")) return false;
    auto activity = AndroidPlatformUtil::CurrentActivity(engine::java::JavaVM::kPlayerClass);
    // A null activity, from a failed lookup or an unset Java field, counts as not granted.
    if (activity.isNull()) return false;
    try {
        // PackageManager.PERMISSION_GRANTED is 0.
        return activity.Call<int32_t>("checkSelfPermission", type) == 0;
    } catch (const std::exception& e) {
        engine::Debug::LogWarning("PlatformPermissions.HasAuthorizedPermission(" + type +
                                  "): " + e.what());
        return false;
    }
}

}  // namespace vorn::chat
