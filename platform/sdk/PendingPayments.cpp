/*
 * Holds the callbacks of payments in flight in one queue and pairs each incoming result with one
 * of them. Add appends at the back; Answer removes the payment it picks and then calls its
 * callback, so a callback runs at most once. The queue has no lock and relies on the main thread
 * checks.
 */
#include "platform/sdk/PendingPayments.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/MainThreadCheck.h"

namespace vorn::platform {
namespace {

struct Payment {
    std::string cpOrder;
    PendingPayments::PayStateCallBack callback;
};

// Main thread only.
std::deque<Payment>& Pending() {
    static std::deque<Payment> pending;
    return pending;
}

}  // namespace

void PendingPayments::Add(std::string cpOrder, PayStateCallBack callback) {
    VORN_MAIN_THREAD_ONLY("PendingPayments::Add");
    Pending().push_back({std::move(cpOrder), std::move(callback)});
}

void PendingPayments::Answer(EPcsdkErrorCode code, std::shared_ptr<VornUPaymentOrder> order,
                             const std::string& msg) {
    VORN_MAIN_THREAD_ONLY("PendingPayments::Answer");
    auto& pending = Pending();
    if (pending.empty()) {
        VornUSDKCallback::Invoke(VornUSDKCallback::OnPayStateCallBack, code, std::move(order), msg);
        return;
    }
    // The oldest stands unless the message names another. With A and B pending, a result naming B
    // answers B, while one naming C, or plain text, answers A.
    auto it = pending.begin();
    if (auto result = ParseResultObject(msg)) {
        auto named = MemberText(*result, "cpOrder");
        if (named && !named->empty()) {
            for (auto p = pending.begin(); p != pending.end(); ++p) {
                if (p->cpOrder != *named) continue;
                it = p;
                break;
            }
        }
    }
    // Taken out before it runs: the callback may start another payment.
    auto callback = std::move(it->callback);
    pending.erase(it);
    // An empty callback still uses up its entry, so the result does not fall through to the slot.
    if (callback) callback(code, std::move(order), msg);
}

size_t PendingPayments::Count() {
    VORN_MAIN_THREAD_ONLY("PendingPayments::Count");
    return Pending().size();
}

void PendingPayments::Clear() {
    VORN_MAIN_THREAD_ONLY("PendingPayments::Clear");
    // Callbacks still waiting are dropped without being called.
    Pending().clear();
}

}  // namespace vorn::platform
