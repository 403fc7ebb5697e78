/*
 * Builds a small package of template assets, loads it and creates scene objects from it. An asset
 * holds only a name as text; TemplateAsset reads it and runs the factory registered with the
 * engine under that name. The factories must therefore be registered and the package initialized
 * before the first CreateInstance.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "tools/packager/PackageBuilder.h"

using namespace vorn;
using namespace vorn::engine;
using namespace vorn::engine::assets;
namespace fs = std::filesystem;

namespace {

struct Marker : Component {
    // Stays -1 if Awake never runs, which differs from waking with no children.
    int awakeChildren = -1;
    void Awake() override { awakeChildren = static_cast<int>(sceneObject()->children().size()); }
};

TEST(TemplateAssetTest, TemplatesInstantiateByTheNameTheirAssetHolds) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-templates-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Application::Reset();
    // Puts the application's folders under the temporary one, where the package is built and then
    // loaded.
    Application::SetDataRoot((dir / "app").string());
    {
        // The inner scope ends the engine before the application is reset and the folder removed.
        Engine engine{std::make_shared<ManualClock>()};
        LogCapture log;
        // Drops any packages an earlier test in this process left behind.
        AssetPackages::Destroy();
        AssetPackages::Initialize();
        engine.RegisterTemplate("UILogo", [] {
            auto root = SceneObject::Create("UILogo");
            root->SetActivated(false);  // wakes once the whole tree is there
            SceneObject::Create("image")->SetParent(root.get());
            // Attached while the root is inactive, so Awake is held back until the child is in
            // place and counts 1.
            root->Attach<Marker>();
            root->SetActivated(true);
            return root;
        });
        engine.RegisterTemplate("Broken", []() -> std::shared_ptr<SceneObject> {
            throw std::runtime_error("no pictures");
        });
        // The first text ends in a line break and must still match "UILogo". "Nobody" is a name
        // with no factory.
        ASSERT_TRUE(tools::PackageBuilder::BuildFromAssets(
            "launcher", "1.0",
            {{"Assets/Launcher/Templates/UILogo.template", "UILogo\n"},
             {"Assets/Launcher/Templates/Broken.template", "Broken"},
             {"Assets/Launcher/Templates/Unknown.template", "Nobody"}},
            Application::streamingAssetsPath() + "/Packages/launcher"));
        auto package = *AssetPackages::CreatePackage("launcher");
        auto init = package->InitializeAsync({});
        // Loading advances with the engine's frames, so it is pumped until done.
        ASSERT_TRUE(engine.RunUntil([&] { return init->IsDone(); }, 20));

        auto parent = SceneObject::Create("screens");
        auto logo = TemplateAsset::CreateInstance(
            *package, "Assets/Launcher/Templates/UILogo.template", parent.get());
        ASSERT_TRUE(logo.object);
        EXPECT_TRUE(logo.handle->IsValid());
        EXPECT_EQ(logo.object->parent(), parent.get());
        EXPECT_EQ(logo.object->Get<Marker>()->awakeChildren, 1);
        auto second =
            TemplateAsset::CreateInstance(*package, "Assets/Launcher/Templates/UILogo.template");
        EXPECT_NE(second.object, logo.object);  // every instance is a new tree

        // A factory that throws, a name nobody registered and an asset the package lacks: each
        // gives a null object, and no exception reaches the caller.
        for (const char* bad : {"Assets/Launcher/Templates/Broken.template",
                                "Assets/Launcher/Templates/Unknown.template",
                                "Assets/Launcher/Templates/Missing.template"})
            EXPECT_EQ(TemplateAsset::CreateInstance(*package, bad).object, nullptr) << bad;
        EXPECT_EQ(log.Count(LogKind::Exception, "no pictures"), 1);
        EXPECT_EQ(log.Count(LogKind::Error, "'Nobody' couldn't be instantiated"), 1);
        AssetPackages::Destroy();
    }
    Application::Reset();
    fs::remove_all(dir);
}

}  // namespace
