/*
 * Sets the contract between the crash-report facade and a platform implementation.
 * BuglyAdapter::Create calls Init on a new object before publishing it, and callers reach the
 * other operations only through the facade. These may come from several threads at once, so an
 * implementation has to cope with concurrent calls.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace vorn::platform {

// What the crash-report binding offers; every operation is safe to call at any time.
class IBuglyAdapter {
public:
    virtual ~IBuglyAdapter() = default;
    // An absent channel is a valid argument, and the facade passes none. An implementation must
    // accept it.
    virtual void Init(const std::string& appVersion, const std::optional<std::string>& channel,
                      const std::string& deviceId, const std::string& deviceModel,
                      const std::string& packageName) = 0;
    virtual void SetUserSceneTag(int tagId) = 0;
    virtual void PutUserData(const std::string& key, const std::string& value) = 0;
    virtual void SetIsDevelopmentDevice(bool isDevelopmentDevice) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void PostCatchedException(std::exception_ptr exception) = 0;
    virtual void SetLogCache(int byteSize) = 0;
    virtual void LogVerbose(const std::string& tag, const std::string& log) = 0;
    virtual void LogDebug(const std::string& tag, const std::string& log) = 0;
    virtual void LogInfo(const std::string& tag, const std::string& log) = 0;
    virtual void LogWarning(const std::string& tag, const std::string& log) = 0;
    virtual void LogError(const std::string& tag, const std::string& log) = 0;
};

}  // namespace vorn::platform
