#pragma once

#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// The game's init-status watchers and the init callback of the running Init.
// Thread use: both sit behind their own locks; watchers are called on the main thread.
class CsdkClientDelegateProxy {
public:
    using ClientInitStatus = Delegate<CsdkChatInitStatus>;
    using OnInit = Delegate<CsdkChatCode, std::string>;
    using OnUninit = Delegate<CsdkChatCode, std::string>;

    static void ChatInitStatusChangeAdd(ClientInitStatus watcher) {
        _onInitStatusChange.Add(std::move(watcher));
    }
    static void ChatInitStatusChangeRemove(const ClientInitStatus& watcher) {
        _onInitStatusChange.Remove(watcher);
    }
    // Queues a call of the watchers present at delivery with this status.
    static void ChatInitStatusChangeNotify(CsdkChatInitStatus status) {
        if (_onInitStatusChange.Count() == 0) return;
        _onInitStatusChange.Fire(status);
    }
    static size_t InitStatusWatcherCount() { return _onInitStatusChange.Count(); }

    static void SetONInit(OnInit callback) {
        MutexLock lock(s_mutex);
        s_onInit = std::move(callback);
    }
    static OnInit ONInit() {
        MutexLock lock(s_mutex);
        return s_onInit;
    }
    // Takes the callback out, leaving none.
    static OnInit TakeONInit() {
        MutexLock lock(s_mutex);
        return std::exchange(s_onInit, nullptr);
    }
    static void CleanInitWatchers() { _onInitStatusChange.Clean(); }

private:
    static inline CsdkWatcherSlot<CsdkChatInitStatus> _onInitStatusChange;
    static inline Mutex s_mutex;
    static inline OnInit s_onInit GUARDED_BY(s_mutex);
};

}  // namespace vorn::chat
