/*
 * Checks that code which throws while setting itself up does not stop the launcher. A package with
 * a throwing entry is shipped with the app, the loading step runs as a coroutine under Catching,
 * and the log shows how far it got. The same bytes then stand in for the login code, which is
 * loaded by a plain call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/BuiltinFileSystem.h"
#include "launcher/boot/CodePackageLoader.h"
#include "launcher/tests/LauncherFixture.h"
#include "tools/demogame/DemoGameContent.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher {
namespace {

using engine::LogKind;
using engine::assets::AssetPackages;

// A file that cannot be opened yields an empty string, not an error, which is why the test first
// asserts that the bytes are there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a step to its end, keeping what it failed with instead of letting it leave.
engine::Coroutine Catching(engine::Coroutine step, bool* done, std::exception_ptr* failure) {
    // The failure is stored before the done flag is set, so whoever sees the flag can read the
    // failure. Both pointers must stay valid until the coroutine ends.
    try {
        co_await std::move(step);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
}

struct CodePackageLoaderTest : testing::LauncherFixture {
    const std::string throwing = ReadFile(VORN_THROWING_PACKAGE);

    // The package shipped with the app and initialised.
    std::shared_ptr<engine::assets::ResourcePackage> Ship(
        const std::string& name, const std::map<std::string, std::string>& files) {
        // Failures here use EXPECT, because ASSERT cannot be used in a function that returns a
        // value.
        auto built = tools::PackageBuilder::BuildFromAssets(
            name, "v1", files,
            engine::assets::BuiltinFileSystem::DefaultRoot(
                engine::Application::streamingAssetsPath(), name));
        EXPECT_TRUE(built) << built.message();
        auto package = *AssetPackages::CreatePackage(name);
        auto init = package->InitializeAsync({});
        EXPECT_TRUE(Pump([&] { return init->IsDone(); }));
        return package;
    }
};

TEST_F(CodePackageLoaderTest, ACodePackageWhoseEntryThrowsIsLoggedAndTheGameIsEnteredAllTheSame) {
    ASSERT_FALSE(throwing.empty());
    auto demo = tools::DemoGameContent::Assets();
    ASSERT_TRUE(demo) << demo.message();
    auto dlls = demo->dlls;
    // The throwing package heads the list, so the log lines for the two after it prove that
    // loading went on past the exception.
    dlls["Assets/Pack/Dlls/dep.txt"] = "*ThrowingPackage\n*Game.Shared\nGame.Meta";
    dlls["Assets/Pack/Dlls/ThrowingPackage.bytes"] = throwing;
    Ship("dlls", dlls);

    bool done = false;
    std::exception_ptr failure;
    engine->StartRoutine(Catching(CodePackageLoader::LoadCodeList(), &done, &failure));
    ASSERT_TRUE(Pump([&] { return done; }));
    // Null when nothing escaped the step; otherwise the message describes the exception.
    EXPECT_FALSE(failure) << engine::Debug::Describe(failure);
    EXPECT_EQ(log->Count(LogKind::Exception, "ThrowingPackage could not set itself up"), 1);
    // The rest of the list, in order, and "dlls" gone.
    EXPECT_EQ(log->Count(LogKind::Log, "Load Game.Shared 1.0.0 succeed!"), 1);
    EXPECT_EQ(log->Count(LogKind::Log, "Load Game.Meta succeed!"), 1);
    EXPECT_FALSE(AssetPackages::ContainsPackage("dlls"));

    // The login code throwing the same way: logged, and the step goes on to the scene.
    auto login = Ship("login", {{"Assets/Login/Bytes/Login.Runtime.dll.bytes", throwing}});
    EXPECT_NO_THROW(CodePackageLoader::LoadLoginCode(*login));
    // The log is not cleared between the two halves: one exception from the list and one from the
    // login code make 2.
    EXPECT_EQ(log->Count(LogKind::Exception, "ThrowingPackage could not set itself up"), 2);
    EXPECT_EQ(login->LoadedAssetCount(), 0u);  // its handle released
}

}  // namespace
}  // namespace vorn::launcher
