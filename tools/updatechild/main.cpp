// vorn-update-child --data-root DIR --base URL --package NAME: one content update of a package
// through the package manager, in a process of its own, so a test can kill it part-way.
// Exits 0 once the update ran to its end.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/assets/AssetPackages.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "launcher/content/PackageManager.h"

using namespace vorn;

int main(int argc, char** argv) {
    std::string root, base, package;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--data-root") root = argv[i + 1];
        if (key == "--base") base = argv[i + 1];
        if (key == "--package") package = argv[i + 1];
    }
    if (root.empty() || base.empty() || package.empty()) {
        std::fprintf(stderr, "usage: %s --data-root DIR --base URL --package NAME\n", argv[0]);
        return 2;
    }
    engine::Application::SetDataRoot(root);
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Engine engine;
    engine::PlayerPrefs::OpenInMemory();
    engine::assets::AssetPackages::Initialize();
    launcher::NetworkChecker::SetSpeedTestBase(base);
    launcher::PackageManager manager([](float p) { std::printf("progress %.3f\n", p); });
    const std::vector<launcher::PackageConfig> configs = {
        {package, base + "/" + package, base + "/" + package}};
    auto run = [&](const auto& task) {
        while (!task->isDone()) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return task->value();
    };
    run(manager.InitializePackages(configs, launcher::PackageType::Normal));
    std::printf("due %lld\n",
                static_cast<long long>(run(manager.CheckUpdates(launcher::PackageType::Normal))));
    std::fflush(stdout);
    const bool done = run(manager.DownloadPackages(launcher::PackageType::Normal, nullptr));
    std::printf("done %d\n", done ? 1 : 0);
    return done ? 0 : 1;
}
