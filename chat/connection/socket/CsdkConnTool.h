#pragma once

#include <atomic>
#include <cstdint>

namespace vorn::chat {

// The estimated server clock: the offset (local minus server, in milliseconds) is set from
// the product configuration's server time and from every heartbeat answer, and read on any
// thread.
class CsdkConnTool {
public:
    // Milliseconds since 1970-01-01 UTC by the local (runtime's) clock.
    static int64_t TimeStamp();
    static void InitDifferenceValue(int64_t serverTimeMs);
    static int64_t TimeStampByServer();
    static int64_t DifferenceValue() { return s_differenceValue.load(std::memory_order_relaxed); }

private:
    static std::atomic<int64_t> s_differenceValue;
};

}  // namespace vorn::chat
