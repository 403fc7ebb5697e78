#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Task.h"
#include "engine/core/ThreadSafety.h"
#include "launcher/network/NetworkType.h"

namespace vorn::launcher {

// Decides whether content may be downloaded now: no connection refuses, Wi-Fi allows, a
// cellular connection asks the caller's confirmation, any other connection allows only when
// a short speed test measured more than 102400 bytes per second. Raises events when the
// connection type or the connected state changes, and offers a periodic monitor.
//
// Checks run on the main thread. The state is atomic (the monitor's thread reads it); reading
// the previous state, writing the new one and deciding on the events is one critical
// section, and the events are raised after it, outside the lock. Handlers may be added and
// removed from any thread. The monitor's thread hands every check to the main thread.
// Destroying the checker stops its monitor and waits for it.
class NetworkChecker {
public:
    using NetworkTypeChangedHandler =
        std::function<void(NetworkType previousType, NetworkType currentType)>;
    using NetworkStatusChangedHandler = std::function<void(bool isConnected)>;

    static constexpr int64_t kFastBytesPerSecond = 102400;
    static constexpr int kSpeedTestTimeoutSeconds = 5;
    static constexpr const char* kSpeedTestPath = "/favicon.ico";

    NetworkChecker();
    ~NetworkChecker();
    NetworkChecker(const NetworkChecker&) = delete;
    NetworkChecker& operator=(const NetworkChecker&) = delete;

    int AddNetworkTypeChanged(NetworkTypeChangedHandler handler);
    void RemoveNetworkTypeChanged(int id);
    int AddNetworkStatusChanged(NetworkStatusChangedHandler handler);
    void RemoveNetworkStatusChanged(int id);

    // Results of the last check: Unknown and not connected before the first.
    NetworkType CurrentNetworkType() const;
    bool IsConnected() const;

    engine::Task<NetworkCheckResult> CheckNetworkAsync();
    // Bytes per second of one GET of the speed-test file (5 s at most); 0 on any failure.
    engine::Task<int64_t> TestNetworkSpeedAsync();
    static bool IsNetworkFast(int64_t bytesPerSecond) {
        return bytesPerSecond > kFastBytesPerSecond;
    }
    engine::Task<bool> CanDownloadAsync(int64_t downloadSize, CellularConfirmationHandler handler);

    // Checks every monitorInterval milliseconds on a thread of its own until the returned
    // stop function is called (or the checker is destroyed). Replaces a monitor under way.
    std::function<void()> StartNetworkMonitoring(int monitorIntervalMs);

    // The speed-test URL: a build setting (VORN_SPEED_TEST_HOST) with the fixed path; a run
    // may replace the base ("http://127.0.0.1:port").
    static std::string SpeedTestUrl();
    static void SetSpeedTestBase(const std::string& base);

private:
    struct State;
    struct Monitor;
    static engine::Coroutine CheckSteps(std::shared_ptr<State> state,
                                        engine::Task<NetworkCheckResult> result);
    static engine::Coroutine SpeedSteps(engine::Task<int64_t> result);
    static engine::Coroutine CanDownloadSteps(std::shared_ptr<State> state, int64_t size,
                                              CellularConfirmationHandler handler,
                                              engine::Task<bool> result);
    void StopMonitor();

    std::shared_ptr<State> state_;
    std::shared_ptr<Monitor> monitor_;
    std::thread monitorThread_;
};

}  // namespace vorn::launcher
