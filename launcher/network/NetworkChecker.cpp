/*
 * Runs network checks as coroutines on shared state and answers whether a download may start.
 * CheckSteps reads the reachability, swaps it into the state, raises events for what changed and
 * then measures speed through SpeedSteps; CanDownloadSteps awaits such a check and decides by
 * connection type. The monitor is a thread that posts a check to the engine, waits for its end,
 * then waits out the interval. Coroutines and thread hold shared pointers to State and Monitor
 * instead of the checker itself, so a check under way can outlive it.
 */
#include "launcher/network/NetworkChecker.h"

#include <chrono>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/net/WebGetRequest.h"

#ifndef VORN_SPEED_TEST_HOST
#define VORN_SPEED_TEST_HOST "www.vorn.example"
#endif

namespace vorn::launcher {

using engine::Coroutine;
using engine::Task;

struct NetworkChecker::State {
    // Held while the previous state is read, the new one written and the events decided.
    Mutex checkMutex;
    // Atomic: written by checks, read from any thread.
    std::atomic<NetworkType> type{NetworkType::Unknown};
    // Kept apart from type so that each of the two events has its own previous value to compare
    // with.
    std::atomic<bool> connected{false};

    // Guards only the handler maps. CheckSteps releases checkMutex before taking this one, so the
    // two are not held together.
    Mutex handlersMutex;
    std::map<int, NetworkTypeChangedHandler> typeHandlers GUARDED_BY(handlersMutex);
    std::map<int, NetworkStatusChangedHandler> statusHandlers GUARDED_BY(handlersMutex);
    // One counter serves both maps, so an id is not repeated between them; the first id handed out
    // is 1.
    int nextId GUARDED_BY(handlersMutex) = 0;
};

// Belongs to one StartNetworkMonitoring call. A new call makes a new Monitor, so a stop function
// from an earlier call cannot end the later one.
struct NetworkChecker::Monitor {
    Mutex mutex;
    // Notified for two reasons, a finished check and a stop, so each wait tests its own condition.
    CondVar changed;
    bool running GUARDED_BY(mutex) = true;
    uint64_t checksDone GUARDED_BY(mutex) = 0;
};

namespace {

// Main thread only.
std::string& SpeedTestBase() {
    static std::string base;
    return base;
}

double RealTime() {
    auto* e = engine::Engine::Current();
    return e ? e->realTimeSinceStart() : 0;
}

// Each handler has its own try block: one that throws is logged, the rest still run, and the
// calling CheckSteps goes on to resolve its result.
template <class Handler, class... Args>
void Raise(const std::vector<Handler>& handlers, Args... args) {
    for (const auto& handler : handlers) {
        try {
            handler(args...);
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace

NetworkChecker::NetworkChecker() : state_(std::make_shared<State>()) {}

NetworkChecker::~NetworkChecker() {
    StopMonitor();
}

std::string NetworkChecker::SpeedTestUrl() {
    const std::string& base = SpeedTestBase();
    return (base.empty() ? std::string("https://") + VORN_SPEED_TEST_HOST : base) + kSpeedTestPath;
}

void NetworkChecker::SetSpeedTestBase(const std::string& base) {
    SpeedTestBase() = base;
}

int NetworkChecker::AddNetworkTypeChanged(NetworkTypeChangedHandler handler) {
    MutexLock lock(state_->handlersMutex);
    const int id = ++state_->nextId;
    state_->typeHandlers[id] = std::move(handler);
    return id;
}

void NetworkChecker::RemoveNetworkTypeChanged(int id) {
    MutexLock lock(state_->handlersMutex);
    state_->typeHandlers.erase(id);
}

int NetworkChecker::AddNetworkStatusChanged(NetworkStatusChangedHandler handler) {
    MutexLock lock(state_->handlersMutex);
    const int id = ++state_->nextId;
    state_->statusHandlers[id] = std::move(handler);
    return id;
}

void NetworkChecker::RemoveNetworkStatusChanged(int id) {
    MutexLock lock(state_->handlersMutex);
    state_->statusHandlers.erase(id);
}

NetworkType NetworkChecker::CurrentNetworkType() const {
    return state_->type;
}

bool NetworkChecker::IsConnected() const {
    return state_->connected;
}

Coroutine NetworkChecker::CheckSteps(std::shared_ptr<State> s, Task<NetworkCheckResult> result) {
    const auto reachability = engine::Application::internetReachability();
    const NetworkType type = NetworkTypeOf(reachability);
    const bool connected = reachability != engine::NetworkReachability::NotReachable;
    NetworkType previousType;
    bool typeChanged, statusChanged;
    {
        // The first check compares with Unknown and false. On Wi-Fi both events fire; with no
        // connection the type goes from Unknown to None, but the status stays false and raises
        // nothing.
        MutexLock lock(s->checkMutex);
        previousType = s->type.exchange(type);
        const bool previousConnected = s->connected.exchange(connected);
        typeChanged = previousType != type;
        statusChanged = previousConnected != connected;
    }
    std::vector<NetworkTypeChangedHandler> typeHandlers;
    std::vector<NetworkStatusChangedHandler> statusHandlers;
    {
        // Handlers are copied here and called after the lock is released, so a handler may add or
        // remove handlers without deadlock. One removed after this copy can still be called once.
        MutexLock lock(s->handlersMutex);
        if (typeChanged)
            for (auto& [id, h] : s->typeHandlers) typeHandlers.push_back(h);
        if (statusChanged)
            for (auto& [id, h] : s->statusHandlers) statusHandlers.push_back(h);
    }
    Raise(typeHandlers, previousType, type);
    Raise(statusHandlers, connected);

    NetworkCheckResult check{connected, type, false, 0};
    // The events are already out, so listeners don't wait for the speed test. Without a connection
    // the test is skipped and the speed stays 0.
    if (connected) {
        auto speed = engine::StartTask<int64_t>(nullptr, [](auto r) { return SpeedSteps(r); });
        check.DownloadSpeed = co_await speed;
        check.IsFastNetwork = IsNetworkFast(check.DownloadSpeed);
    }
    result->Resolve(check);
}

Coroutine NetworkChecker::SpeedSteps(Task<int64_t> result) {
    int64_t speed = 0;
    try {
        const double started = RealTime();
        auto elapsedMs = [&] { return static_cast<int64_t>((RealTime() - started) * 1000.0); };
        auto request = engine::WebGetRequest::Get(SpeedTestUrl());
        request->SetTimeout(kSpeedTestTimeoutSeconds);
        request->SendWebRequest();
        // The elapsed time is tested as well as isDone, so the wait ends after 5000 ms even if the
        // request has not finished by then.
        co_await engine::WaitUntil(
            [&] { return request->isDone() || elapsedMs() > kSpeedTestTimeoutSeconds * 1000; });
        if (!request->isDone()) {
            request->Dispose();
        } else {
            // Time is cut to whole milliseconds, so a very quick answer can give 0 seconds; the
            // test below then keeps the speed at 0 instead of dividing by zero. For example, 51200
            // bytes in 250 ms give 204800 bytes per second.
            const float seconds = static_cast<float>(elapsedMs()) / 1000.0f;
            if (request->succeeded() && seconds > 0)
                speed =
                    static_cast<int64_t>(static_cast<float>(request->downloadedBytes()) / seconds);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("测试网络速度时发生错误: ") + e.what());
        speed = 0;
    }
    result->Resolve(speed);
}

// The lambda copies state_ and not this, which is what lets the task finish after the checker is
// gone.
Task<NetworkCheckResult> NetworkChecker::CheckNetworkAsync() {
    return engine::StartTask<NetworkCheckResult>(
        nullptr, [s = state_](auto result) { return CheckSteps(s, result); });
}

Task<int64_t> NetworkChecker::TestNetworkSpeedAsync() {
    return engine::StartTask<int64_t>(nullptr, [](auto result) { return SpeedSteps(result); });
}

Coroutine NetworkChecker::CanDownloadSteps(std::shared_ptr<State> s, int64_t size,
                                           CellularConfirmationHandler handler, Task<bool> result) {
    auto check =
        engine::StartTask<NetworkCheckResult>(nullptr, [s](auto r) { return CheckSteps(s, r); });
    // This is a full check: it can raise events, and on any connection it runs the speed test
    // before answering, even where the type alone decides.
    const NetworkCheckResult network = co_await check;
    if (!network.IsConnected) {
        result->Resolve(false);
    } else if (network.NetworkType == NetworkType::WiFi) {
        result->Resolve(true);
    } else if (network.NetworkType == NetworkType::Cellular) {
        // With no handler nobody can agree to the cellular download, so the answer is no.
        if (!handler) {
            result->Resolve(false);
        } else {
            auto answer = handler(size);
            bool confirmed = false;
            // A handler that returns an empty task counts as a refusal.
            if (answer) confirmed = co_await answer;
            result->Resolve(confirmed);
        }
    } else {
        result->Resolve(network.IsFastNetwork);
    }
}

Task<bool> NetworkChecker::CanDownloadAsync(int64_t downloadSize,
                                            CellularConfirmationHandler handler) {
    return engine::StartTask<bool>(
        nullptr, [s = state_, downloadSize, h = std::move(handler)](auto result) mutable {
            return CanDownloadSteps(s, downloadSize, std::move(h), result);
        });
}

namespace {
// Tells the monitor's thread that the check it handed over has ended.
Coroutine SignalWhenDone(Task<NetworkCheckResult> check, std::function<void()> signal) {
    // By reference: GCC 12 destroys a by-copy capture of a lambda in a co_await operand twice.
    co_await engine::WaitUntil([&check] { return check->isDone(); });
    signal();
}
}  // namespace

std::function<void()> NetworkChecker::StartNetworkMonitoring(int monitorIntervalMs) {
    // The old thread is joined before monitorThread_ is assigned below; assigning to a std::thread
    // that is still joinable would terminate the program.
    StopMonitor();
    auto* engine = engine::Engine::Current();
    auto monitor = std::make_shared<Monitor>();
    monitor_ = monitor;
    if (!engine) return [] {};
    std::weak_ptr<Monitor> weak = monitor;
    monitorThread_ = std::thread([engine, monitor, state = state_, monitorIntervalMs] {
        for (;;) {
            uint64_t before;
            {
                // The count is read before the check is posted, so a check that ends before the
                // wait below begins is still noticed.
                MutexLock lock(monitor->mutex);
                if (!monitor->running) break;
                before = monitor->checksDone;
            }
            // The check itself reads the engine's state and sends its request on the main
            // thread.
            engine->Post([state, monitor] {
                auto check = engine::StartTask<NetworkCheckResult>(
                    nullptr, [state](auto r) { return CheckSteps(state, r); });
                engine::Engine::Current()->StartRoutine(SignalWhenDone(check, [monitor] {
                    {
                        MutexLock lock(monitor->mutex);
                        ++monitor->checksDone;
                    }
                    monitor->changed.NotifyAll();
                }));
            });
            MutexLock lock(monitor->mutex);
            // Waiting for the end keeps one monitor from having two checks under way. The interval
            // starts only then: a 2 s check with a 3000 ms interval starts about every 5 s.
            monitor->changed.Wait(monitor->mutex, [&] {
                monitor->mutex.AssertHeld();
                return !monitor->running || monitor->checksDone > before;
            });
            // A timed wait instead of a sleep, so a stop ends the pause at once and the loop's
            // first test leaves the thread.
            monitor->changed.WaitFor(monitor->mutex, std::chrono::milliseconds(monitorIntervalMs),
                                     [&] {
                                         monitor->mutex.AssertHeld();
                                         return !monitor->running;
                                     });
        }
    });
    // Only asks the thread to end and returns without joining; the join is left to StopMonitor. If
    // the Monitor is already gone, the call does nothing.
    return [weak] {
        if (auto m = weak.lock()) {
            {
                MutexLock lock(m->mutex);
                m->running = false;
            }
            m->changed.NotifyAll();
        }
    };
}

// Does nothing when called again, as monitor_ is emptied first. The thread's waits end once
// running is false, even if its posted check never ran, so the main thread can join here without
// having to run that check.
void NetworkChecker::StopMonitor() {
    auto monitor = std::exchange(monitor_, nullptr);
    if (!monitor) return;
    {
        MutexLock lock(monitor->mutex);
        monitor->running = false;
    }
    monitor->changed.NotifyAll();
    if (monitorThread_.joinable()) monitorThread_.join();
}

}  // namespace vorn::launcher
