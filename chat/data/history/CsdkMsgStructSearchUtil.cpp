#include "chat/data/history/CsdkMsgStructSearchUtil.h"

namespace vorn::chat {

int32_t CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(
    const std::vector<std::shared_ptr<CsdkMsgStruct>>& list, const std::string& msgId,
    int32_t start, int32_t end, bool reverse) {
    if (list.empty()) return -1;
    const auto size = static_cast<int32_t>(list.size());
    while (start <= end) {
        const int32_t mid = start + (end - start) / 2;
        if (mid < 0 || mid >= size) return -1;
        const auto& msg = list[static_cast<size_t>(mid)];
        const int compared = msgId.compare(msg ? msg->msgId : std::string());
        if (compared == 0) return msg->m_messageType == CsdkMsgFromEnum::Local ? -1 : mid;
        // Greater ids lie before mid in a descending list and after it in an ascending one.
        if ((compared > 0) == reverse)
            end = mid - 1;
        else
            start = mid + 1;
    }
    return -1;
}

}  // namespace vorn::chat
