/*
 * Keeps one set of voice credentials for the whole process behind a single mutex. Store replaces
 * the three values together and the getters hand out copies.
 */
#include "chat/sdk/voice/gme/CSDKGMEProduceData.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

struct Credentials {
    Mutex mutex;
    std::string appID GUARDED_BY(mutex);
    std::string openID GUARDED_BY(mutex);
    std::string key GUARDED_BY(mutex);
};

Credentials& C() {
    static Credentials c;
    return c;
}

}  // namespace

std::string CSDKGMEProduceData::s_appID() {
    auto& c = C();
    MutexLock lock(c.mutex);
    return c.appID;
}

std::string CSDKGMEProduceData::s_openID() {
    auto& c = C();
    MutexLock lock(c.mutex);
    return c.openID;
}

std::string CSDKGMEProduceData::s_SdkVoiceAuthKey() {
    auto& c = C();
    MutexLock lock(c.mutex);
    return c.key;
}

void CSDKGMEProduceData::Store(std::string appID, std::string openID, std::string sdkVoiceAuthKey) {
    auto& c = C();
    // One lock covers the three writes, but each getter locks for itself, so a matching set needs
    // reads that no Store falls between.
    MutexLock lock(c.mutex);
    c.appID = std::move(appID);
    c.openID = std::move(openID);
    c.key = std::move(sdkVoiceAuthKey);
}

void CSDKGMEProduceData::Clear() {
    // The getters then return empty strings, as before the first Store.
    Store({}, {}, {});
}

}  // namespace vorn::chat
