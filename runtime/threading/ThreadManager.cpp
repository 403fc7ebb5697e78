#include "runtime/threading/ThreadManager.h"

#include <deque>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {
namespace {
vorn::Mutex s_mutex;
std::deque<std::function<void()>>& MainFunList() REQUIRES(s_mutex) {
    static std::deque<std::function<void()>> mMainFunList;
    return mMainFunList;
}
}  // namespace

void ThreadManager::RunInMainThread(std::function<void()> fun) {
    vorn::MutexLock lock(s_mutex);
    MainFunList().push_back(std::move(fun));
}

size_t ThreadManager::Pending() {
    vorn::MutexLock lock(s_mutex);
    return MainFunList().size();
}

void ThreadManager::Update() {
    for (;;) {
        std::function<void()> fun;
        {
            vorn::MutexLock lock(s_mutex);
            if (MainFunList().empty()) return;
            fun = std::move(MainFunList().front());
            MainFunList().pop_front();
        }
        if (!fun) continue;
        try {
            fun();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace vorn::runtime
