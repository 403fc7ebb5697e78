#pragma once

#include <memory>
#include <vector>

#include "engine/core/Debug.h"
#include "runtime/timer/VornDTimer.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::runtime {

// A timer whose time tasks carry a payload handed to their callback. Its tick runs only its
// own time tasks, inside the tick on the ticking thread (there is no main-thread flag).
template <class T>
class VornDTimerT : public VornDTimer {
public:
    explicit VornDTimerT(std::thread::id mainThreadId = std::this_thread::get_id(),
                         std::shared_ptr<engine::Clock> clock = nullptr)
        : VornDTimer(mainThreadId, std::move(clock)) {
        if (VornDTimerGlobalMrg::IsDebug())
            SetLog([](const std::string& t) { engine::Debug::Log(t); });
    }

    // Made on first use, bound to the calling thread.
    static VornDTimerT& Instance() {
        static VornDTimerT* instance = new VornDTimerT(std::this_thread::get_id());
        return *instance;
    }

    using VornDTimer::AddTimeTask;
    // -1 (and a console error) for a null payload.
    int AddTimeTask(std::function<void(std::shared_ptr<T>)> callback, std::shared_ptr<T> dAction,
                    float delayTime, VornDTimeUnit unit = VornDTimeUnit::Millisecond,
                    int count = 1) {
        if (!dAction) {
            engine::Debug::LogError("VornDTimer<T>.AddTimeTask: the payload is null");
            return -1;
        }
        double delay = ConvertDelay(delayTime, unit);
        return AddTypedTask(std::make_shared<VornDTimeTaskT<T>>(
            0, 0, delay, count, std::move(callback), std::move(dAction)));
    }

    void LifecycleUpdate() override {
        std::vector<std::shared_ptr<VornDTimeTaskT<T>>> due;
        {
            vorn::MutexLock lock(mutex_);
            for (auto& t : tmpTimeList) taskTimeList.push_back(std::move(t));
            tmpTimeList.clear();
            double now = GetUTCMilliseconds();
            due = this->TakeDueLocked(
                taskTimeList, [now](const VornDTimeTaskT<T>& t) { return now >= t.destTime; },
                [](VornDTimeTaskT<T>& t) { t.destTime += t.delayTime; });
        }
        // Each callback on its own: a failing plain callback does not skip the payload's.
        auto guarded = [this](const auto& call) {
            try {
                call();
            } catch (...) {
                Log(engine::Debug::Describe(std::current_exception()));
            }
        };
        for (auto& task : due) {
            if (task->callback) guarded(task->callback);
            if (task->dActionCb) guarded([&task] { task->dActionCb(task->dAction); });
        }
        RecycleTid();
    }

protected:
    // Gives the task its id and its first due time (now + its period) and queues it.
    int AddTypedTask(std::shared_ptr<VornDTimeTaskT<T>> task) {
        int id;
        {
            vorn::MutexLock lock(mutex_);
            id = GetTidLocked();
            tidList.insert(id);
            task->tid = id;
            task->destTime = GetUTCMilliseconds() + task->delayTime;
            tmpTimeList.push_back(std::move(task));
        }
        Log("AddTimeTask,Tid = " + std::to_string(id));
        return id;
    }

private:
    std::vector<std::shared_ptr<VornDTimeTaskT<T>>> taskTimeList GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<VornDTimeTaskT<T>>> tmpTimeList GUARDED_BY(mutex_);
};

}  // namespace vorn::runtime
