#pragma once

#include <functional>

namespace vorn::chat {

// How the callback slots reach the game: every delivery goes through the main-thread
// hand-off, so game code only ever runs on the main thread.
class CsdkSlotDelivery {
public:
    // Runs the action at the next drain of the main-thread queue; never inline.
    static void QueueOnMainThread(std::function<void()> action);
    static bool OnMainThread();
};

}  // namespace vorn::chat
