#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

class CsdkMsgStructSearchUtil {
public:
    // The index of the message with msgId in list[start..end] (end included), searched as
    // ordered by descending message id with reverse set, else ascending; -1 when absent, when
    // the search reaches the list's size, or when the message found was made on the device.
    static int32_t BinarySearchIndexByMsgId(const std::vector<std::shared_ptr<CsdkMsgStruct>>& list,
                                            const std::string& msgId, int32_t start, int32_t end,
                                            bool reverse);
};

}  // namespace vorn::chat
