/*
 * Resolves a device mark in three steps: memory, then the preferences, then a new one built from
 * the salts and an identifier. Public methods take the mutex and MakeLocked expects it held, so
 * Get can build a mark without locking twice.
 */
#include "runtime/ids/SaltedDeviceMark.h"

#include <utility>

#include "engine/core/DeviceInfo.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/digest/VornBinUtility.h"
#include "runtime/ids/VUuidUtils.h"

namespace vorn::runtime {

SaltedDeviceMark::SaltedDeviceMark(std::string key, std::string from, std::string to)
    : key_(std::move(key)), from_(std::move(from)), to_(std::move(to)) {}

// The identifier stays readable after the digest: "abc" gives 16 hex characters plus "abc", 19 in
// all.
std::string SaltedDeviceMark::MakeLocked(const std::string& identifier) const {
    // The digest's hex text is lower-case.
    return VornBinUtility::GetMD5Hash(from_ + identifier + to_).substr(0, 16) + identifier;
}

std::string SaltedDeviceMark::Get(bool* cached) {
    vorn::MutexLock lock(mutex_);
    // Recorded before mark_ is filled below; an empty mark_ means nothing is in memory.
    if (cached) *cached = !mark_.empty();
    if (!mark_.empty()) return mark_;
    mark_ = engine::PlayerPreferences::GetString(key_);
    if (mark_.empty()) {
        std::string identifier = engine::DeviceInfo::deviceUniqueIdentifier();
        // A generated UUID differs on every call, so the stored mark is what keeps such a device's
        // mark the same after a restart.
        if (identifier.empty()) identifier = VUuidUtils::D();
        mark_ = MakeLocked(identifier);
        engine::PlayerPreferences::SetString(key_, mark_);
        engine::PlayerPreferences::Save();
    }
    return mark_;
}

std::string SaltedDeviceMark::Make(const std::string& identifier) {
    vorn::MutexLock lock(mutex_);
    return MakeLocked(identifier);
}

std::string SaltedDeviceMark::From() const {
    vorn::MutexLock lock(mutex_);
    return from_;
}

void SaltedDeviceMark::SetFrom(const std::string& salt) {
    vorn::MutexLock lock(mutex_);
    from_ = salt;
}

std::string SaltedDeviceMark::To() const {
    vorn::MutexLock lock(mutex_);
    return to_;
}

void SaltedDeviceMark::SetTo(const std::string& salt) {
    vorn::MutexLock lock(mutex_);
    to_ = salt;
}

void SaltedDeviceMark::Forget() {
    vorn::MutexLock lock(mutex_);
    // The stored preference is left alone, so Get finds the same mark again.
    mark_.clear();
}

}  // namespace vorn::runtime
