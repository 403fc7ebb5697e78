/*
 * Holds permission state in memory: a set of granted names and a log of requests, both behind one
 * mutex. Requesting never grants anything; SetAuthorized alone decides what
 * HasUserAuthorizedPermission answers, until Reset empties both.
 */
#include "engine/core/Permission.h"

#include <set>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

namespace {

struct PermissionState {
    vorn::Mutex mutex;
    std::set<std::string> granted GUARDED_BY(mutex);
    std::vector<std::string> requests GUARDED_BY(mutex);
};

PermissionState& State() {
    static PermissionState state;
    return state;
}

}  // namespace

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
    auto& s = State();
    vorn::MutexLock lock(s.mutex);
    return s.granted.count(permission) > 0;
}

void Permission::RequestUserPermission(const std::string& permission) {
    {
        // This inner scope releases the mutex before logging, so a log sink that calls back into
        // Permission does not meet a lock its own thread holds.
        auto& s = State();
        vorn::MutexLock lock(s.mutex);
        // Repeated requests are kept, in order of arrival.
        s.requests.push_back(permission);
    }
    Debug::Log("RequestUserPermission: " + permission);
}

void Permission::SetAuthorized(const std::string& permission, bool authorized) {
    auto& s = State();
    vorn::MutexLock lock(s.mutex);
    if (authorized)
        s.granted.insert(permission);
    else
        s.granted.erase(permission);
}

std::vector<std::string> Permission::requests() {
    auto& s = State();
    vorn::MutexLock lock(s.mutex);
    return s.requests;
}

void Permission::Reset() {
    auto& s = State();
    vorn::MutexLock lock(s.mutex);
    s.granted.clear();
    s.requests.clear();
}

}  // namespace vorn::engine
