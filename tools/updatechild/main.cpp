// vorn-update-child: one content update of a package through the package manager, in a
// process of its own, so a test can kill it part-way (--help). Exits 0 once the update ran to
// its end.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/assets/AssetPackages.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "launcher/content/PackageManager.h"
#include "tools/commandline/CommandLine.h"

using namespace vorn;

// Runs three steps in a fixed order: initialise the package, count the files due, download them.
// Each is a task that run drives to its end before the next one starts, and the printed lines let
// a parent process follow how far the update has come.
int main(int argc, char** argv) {
    std::string root, base, package;
    auto app = tools::CommandLine::MakeApp(
        "One content update of a package through the package manager; prints its "
        "progress, the\nnumber of files due and whether it ran to its end.",
        "vorn-update-child");
    app->add_option("--data-root", root, "the app's data folder")
        ->type_name("DIR")
        ->required()
        ->check(tools::CommandLine::NotEmpty());
    app->add_option("--base", base, "the content host's address")
        ->type_name("URL")
        ->required()
        ->check(tools::CommandLine::NotEmpty());
    app->add_option("--package", package, "the package's name")
        ->type_name("NAME")
        ->required()
        ->check(tools::CommandLine::NotEmpty());
    app->footer(
        "Exit status: 0 once the update ran to its end, 1 when it did not, 2 for a wrong "
        "command line.");
    if (auto exit = tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    // Data folder and platform are set before the engine and the package manager are created, so
    // both start with them in place.
    engine::Application::SetDataRoot(root);
    engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
    engine::Engine engine;
    engine::PlayerPreferences::OpenInMemory();
    engine::assets::AssetPackages::Initialize();
    launcher::NetworkChecker::SetSpeedTestBase(base);
    launcher::PackageManager manager([](float p) { std::printf("progress %.3f\n", p); });
    // Both addresses are the same here: base B and package p give B/p twice. A base that already
    // ends in a slash would give a double one.
    const std::vector<launcher::PackageConfig> configs = {
        {package, base + "/" + package, base + "/" + package}};
    // Drives a task on this thread, one engine frame at a time, with a short sleep so that waiting
    // does not occupy a whole core. There is no time limit: a task that never finishes keeps the
    // process here until it is killed.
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
    // Output to a pipe is held back in blocks, so without this flush a parent waiting for the
    // "due" line might not see it during the download, and a kill would lose it.
    std::fflush(stdout);
    const bool done = run(manager.DownloadPackages(launcher::PackageType::Normal, nullptr));
    std::printf("done %d\n", done ? 1 : 0);
    return done ? 0 : 1;
}
