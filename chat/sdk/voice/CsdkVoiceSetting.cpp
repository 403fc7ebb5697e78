/*
 * Keeps the voice region in one mutex-guarded value for the whole process. Readers get a copy, so
 * a change shows at their next read.
 */
#include "chat/sdk/voice/CsdkVoiceSetting.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

constexpr const char* kDefaultRegion = "ap-singapore";

struct State {
    Mutex mutex;
    std::string region GUARDED_BY(mutex) = kDefaultRegion;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

std::string CsdkVoiceSetting::Region() {
    auto& s = S();
    MutexLock lock(s.mutex);
    return s.region;
}

void CsdkVoiceSetting::SetRegion(std::string region) {
    auto& s = S();
    MutexLock lock(s.mutex);
    s.region = std::move(region);
}

}  // namespace vorn::chat
