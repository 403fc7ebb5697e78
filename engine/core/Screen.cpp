/*
 * Holds the screen size and sleep time-out in process-wide atomics, which start at the defaults
 * and return to them on Reset.
 */
#include "engine/core/Screen.h"

#include <atomic>

namespace vorn::engine {
namespace {

std::atomic<int> g_width{Screen::kDefaultWidth};
std::atomic<int> g_height{Screen::kDefaultHeight};
std::atomic<int> g_sleepTimeout{Screen::SystemSetting};

}  // namespace

int Screen::width() {
    return g_width;
}

int Screen::height() {
    return g_height;
}

void Screen::SetResolution(int width, int height) {
    // One bad side drops the whole call: SetResolution(1280, 0) leaves the width unchanged too.
    if (width <= 0 || height <= 0) return;
    g_width = width;
    g_height = height;
}

int Screen::sleepTimeout() {
    return g_sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
    g_sleepTimeout = timeout;
}

void Screen::Reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_sleepTimeout = SystemSetting;
}

}  // namespace vorn::engine
