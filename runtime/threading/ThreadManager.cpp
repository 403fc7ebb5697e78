#include "runtime/threading/ThreadManager.h"

#include <deque>
#include <mutex>

#include "engine/core/Debug.h"

namespace vorn::runtime {
namespace {
std::mutex s_mutex;  // guards mMainFunList
std::deque<std::function<void()>>& MainFunList() {
    static std::deque<std::function<void()>> mMainFunList;
    return mMainFunList;
}
}  // namespace

void ThreadManager::RunInMainThread(std::function<void()> fun) {
    std::lock_guard lock(s_mutex);
    MainFunList().push_back(std::move(fun));
}

size_t ThreadManager::Pending() {
    std::lock_guard lock(s_mutex);
    return MainFunList().size();
}

void ThreadManager::Update() {
    for (;;) {
        std::function<void()> fun;
        {
            std::lock_guard lock(s_mutex);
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
