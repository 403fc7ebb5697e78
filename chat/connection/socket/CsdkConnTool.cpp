/*
 * Estimates server time by subtracting a stored clock offset from local time.
 */
#include "chat/connection/socket/CsdkConnTool.h"

#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {

std::atomic<int64_t> CsdkConnTool::s_differenceValue{0};

int64_t CsdkConnTool::TimeStamp() {
    return runtime::VornDateFormatUtil::TimeStamp();
}

void CsdkConnTool::InitDifferenceValue(int64_t serverTimeMs) {
    // Local 10500 against server 10000 stores 500, so local 12500 later reads as 12000.
    s_differenceValue.store(TimeStamp() - serverTimeMs, std::memory_order_relaxed);
}

int64_t CsdkConnTool::TimeStampByServer() {
    return TimeStamp() - DifferenceValue();
}

}  // namespace vorn::chat
