#pragma once

#include <string>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// A device mark kept in the player preferences under its key: made once per installation as
// the first 16 hex characters of MD5(from-salt + identifier + to-salt) followed by the
// identifier (the engine's device identifier, or a new UUID when it has none), stored and
// saved at once; afterwards the cached or stored mark is read back whatever the salts are.
// Any thread: one lock guards the mark and the salts, and the first making of the mark.
class SaltedDeviceMark {
public:
    SaltedDeviceMark(std::string key, std::string from, std::string to);
    SaltedDeviceMark(const SaltedDeviceMark&) = delete;
    SaltedDeviceMark& operator=(const SaltedDeviceMark&) = delete;

    // The cached mark; else the stored one; else a new one. *cached (when given) says whether
    // the mark was already in memory.
    std::string Get(bool* cached = nullptr) EXCLUDES(mutex_);
    // The mark an identifier gets under the current salts.
    std::string Make(const std::string& identifier) EXCLUDES(mutex_);

    std::string From() const EXCLUDES(mutex_);
    void SetFrom(const std::string& salt) EXCLUDES(mutex_);
    std::string To() const EXCLUDES(mutex_);
    void SetTo(const std::string& salt) EXCLUDES(mutex_);

    // Drops the mark kept in memory, as a restart does; the next Get reads the preferences.
    void Forget() EXCLUDES(mutex_);

private:
    std::string MakeLocked(const std::string& identifier) const REQUIRES(mutex_);

    const std::string key_;
    mutable vorn::Mutex mutex_;
    std::string mark_ GUARDED_BY(mutex_);
    std::string from_ GUARDED_BY(mutex_);
    std::string to_ GUARDED_BY(mutex_);
};

}  // namespace vorn::runtime
