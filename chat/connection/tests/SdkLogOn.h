#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Application.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"

namespace vorn::chat::test {

// Turns the SDK's log on (its files in a folder of the test's own) and captures the console
// lines it writes, for tests that check a log line.
class SdkLogOn {
public:
    SdkLogOn()
        : root_(std::filesystem::temp_directory_path() /
                ("vorn-conn-log-" + std::to_string(::getpid()))) {
        LogHelper::Reset();
        std::filesystem::create_directories(root_);
        engine::Application::SetDataRoot(root_.string());
        engine::PlayerPreferences::OpenInMemory();
        LogHelper::SetDebug(true);
    }
    ~SdkLogOn() {
        LogHelper::Reset();
        engine::Application::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SdkLogOn(const SdkLogOn&) = delete;
    SdkLogOn& operator=(const SdkLogOn&) = delete;

    bool Logged(const std::string& fragment) const { return capture.Contains(fragment); }

    engine::LogCapture capture;

private:
    std::filesystem::path root_;
};

}  // namespace vorn::chat::test
