/*
 * Forwards each crash-report operation to the installed implementation, or drops it when there is
 * none. Every forwarder takes its own shared pointer from adapter() and makes the call on that
 * copy. The lock is therefore held only while the pointer is copied, never during the Java work
 * behind it.
 */
#include "platform/crash/BuglyAdapter.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::platform {

vorn::Mutex BuglyAdapter::mutex_;
std::shared_ptr<IBuglyAdapter> BuglyAdapter::_adapter;

// Returns a counted copy, null before Create has stored one. The copy keeps the implementation
// alive for a caller still inside it when ResetForTests drops the stored pointer.
std::shared_ptr<IBuglyAdapter> BuglyAdapter::adapter() {
    vorn::MutexLock lock(mutex_);
    return _adapter;
}

void BuglyAdapter::ResetForTests() {
    vorn::MutexLock lock(mutex_);
    _adapter.reset();
}

void BuglyAdapter::SetUserSceneTag(int tagId) {
    // A call made before Create has finished is lost, not queued.
    if (auto a = adapter()) a->SetUserSceneTag(tagId);
}
void BuglyAdapter::PutUserData(const std::string& key, const std::string& value) {
    if (auto a = adapter()) a->PutUserData(key, value);
}
void BuglyAdapter::SetIsDevelopmentDevice(bool isDevelopmentDevice) {
    if (auto a = adapter()) a->SetIsDevelopmentDevice(isDevelopmentDevice);
}
void BuglyAdapter::SetUserId(const std::string& userId) {
    if (auto a = adapter()) a->SetUserId(userId);
}
void BuglyAdapter::PostCatchedException(std::exception_ptr exception) {
    if (auto a = adapter()) a->PostCatchedException(exception);
}
void BuglyAdapter::SetLogCache(int byteSize) {
    if (auto a = adapter()) a->SetLogCache(byteSize);
}
void BuglyAdapter::LogVerbose(const std::string& tag, const std::string& log) {
    if (auto a = adapter()) a->LogVerbose(tag, log);
}
void BuglyAdapter::LogDebug(const std::string& tag, const std::string& log) {
    if (auto a = adapter()) a->LogDebug(tag, log);
}
void BuglyAdapter::LogInfo(const std::string& tag, const std::string& log) {
    if (auto a = adapter()) a->LogInfo(tag, log);
}
void BuglyAdapter::LogWarning(const std::string& tag, const std::string& log) {
    if (auto a = adapter()) a->LogWarning(tag, log);
}
void BuglyAdapter::LogError(const std::string& tag, const std::string& log) {
    if (auto a = adapter()) a->LogError(tag, log);
}

}  // namespace vorn::platform
