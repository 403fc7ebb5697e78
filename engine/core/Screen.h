#pragma once

namespace vorn::engine {

// The screen the client draws to. Headless, it reports a phone's landscape screen
// (1920 x 1080 pixels) until a test or the platform sets another size, so screen arithmetic
// never divides by zero. Any thread (the values are atomic).
class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    // Sleep time-outs as the platform numbers them.
    enum SleepTimeout : int { NeverSleep = -1, SystemSetting = -2 };

    static int width();
    static int height();
    // Ignored unless both are positive.
    static void SetResolution(int width, int height);
    // Seconds of no input before the screen dims, or a SleepTimeout value.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace vorn::engine
