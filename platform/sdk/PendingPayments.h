#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/sdk/VornUSDKCallback.h"

namespace vorn::platform {

// Payments asked of the platform and not yet answered, oldest first, so that two payments in
// flight each hear their own result once. Main thread: pay and the result dispatch run there.
class PendingPayments {
public:
    using PayStateCallBack = VornUSDKCallback::PayStateCallBack;

    // The game's order number (OrderInfo.cpOrder) names the payment.
    static void Add(std::string cpOrder, PayStateCallBack callback);
    // Answers the payment the result names (its message's "cpOrder", when the message is a JSON
    // object), else the oldest one; with none pending, the slot OnPayStateCallBack.
    static void Answer(EPcsdkErrorCode code, std::shared_ptr<VornUPaymentOrder> order,
                       const std::string& msg);
    static size_t Count();
    static void Clear();
};

}  // namespace vorn::platform
