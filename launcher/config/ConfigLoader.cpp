/*
 * Fetches the launcher configuration by trying a list of URLs in rotation until one body parses.
 * LoadConfig starts the LoadSteps coroutine as a task; a pass makes one request, hands its text to
 * UpdaterConfig::Parse and either resolves the task or waits and moves on. The loop has no attempt
 * limit, so the task stays pending for as long as the hosts keep failing.
 */
#include "launcher/config/ConfigLoader.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/net/WebGetRequest.h"
#include "launcher/config/UpdaterDefine.h"

namespace vorn::launcher {
namespace {

using engine::Coroutine;
using engine::Task;

constexpr size_t kMaxConfigBytes = size_t{1} << 20;

double FrameTime() {
    auto* e = engine::Engine::Current();
    return e ? e->time() : 0;
}

Coroutine LoadSteps(std::vector<std::string> urls, Task<std::optional<UpdaterConfig>> result) {
    if (urls.empty()) {
        auto builtIn = UpdaterDefine::ConfigUrls();
        urls.assign(builtIn.begin(), builtIn.end());
    }
    // The modulo wraps the growing counter: with two URLs the indexes run 0, 1, 0, 1, so a failed
    // host gets another turn after the other one.
    for (size_t counter = 0;; ++counter) {
        const std::string url = urls[counter % urls.size()];
        // Tells whether the attempt succeeded. For the JSON null it holds a value whose inner
        // config is empty, and that ends the loop too.
        std::optional<ParsedUpdaterConfig> parsed;
        std::string failure;
        try {
            auto request = engine::WebGetRequest::Get(url);
            request->SetMaxResponseBytes(kMaxConfigBytes);
            request->SendWebRequest();
            const double timeout = UpdaterDefine::ConfigTimeoutSeconds();
            const double started = FrameTime();
            co_await engine::WaitUntil(
                [&] { return request->isDone() || FrameTime() - started >= timeout; });
            // isDone is tested before the clock matters, so an answer that arrives on the very
            // frame the time runs out still counts.
            if (!request->isDone()) {
                request->Dispose();
                failure = "timed out after " + std::to_string(static_cast<int>(timeout)) + " s";
            } else if (!request->succeeded()) {
                failure = request->error();
            } else if (auto read = UpdaterConfig::Parse(request->text()); !read) {
                // A body that is not a configuration is a failed attempt, logged as an exception.
                engine::Debug::LogException(std::runtime_error(read.message()));
            } else {
                parsed = std::move(*read);
            }
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        }
        if (parsed) {
            for (const auto& name : parsed->refused)
                engine::Debug::LogError("配置中的包名被拒绝: \"" + name + "\"");
            result->Resolve(std::move(parsed->config));
            co_return;
        }
        if (!failure.empty())
            engine::Debug::LogError("获取配置失败! " + failure + " " + url + " 重试...");
        // Stands after the catch block because C++ allows no co_await inside a handler; failures
        // of every kind above reach it.
        co_await engine::WaitSeconds(1);
    }
}

}  // namespace

Task<std::optional<UpdaterConfig>> ConfigLoader::LoadConfig(std::vector<std::string> configUrls) {
    VORN_MAIN_THREAD_ONLY("ConfigLoader::LoadConfig");
    return engine::StartTask<std::optional<UpdaterConfig>>(
        nullptr, [urls = std::move(configUrls)](auto result) mutable {
            return LoadSteps(std::move(urls), result);
        });
}

}  // namespace vorn::launcher
