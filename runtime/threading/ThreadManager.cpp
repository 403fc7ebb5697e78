/*
 * Gives the whole process one MainThreadQueue behind static calls, built on first use so that
 * static initialisers elsewhere may already queue into it.
 */
#include "runtime/threading/ThreadManager.h"

#include "runtime/threading/MainThreadQueue.h"

namespace vorn::runtime {
namespace {
MainThreadQueue& MainFunList() {
    static MainThreadQueue mMainFunList;
    return mMainFunList;
}
}  // namespace

void ThreadManager::RunInMainThread(std::function<void()> fun) {
    MainFunList().Queue(std::move(fun));
}

size_t ThreadManager::Pending() {
    return MainFunList().PendingCount();
}

void ThreadManager::Update() {
    MainFunList().DrainWithFollowUps();
}

}  // namespace vorn::runtime
