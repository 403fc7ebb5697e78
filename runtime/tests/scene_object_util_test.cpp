/*
 * Checks the text paths made by walking up from an object to its ancestors, and the searches that
 * walk down from a root, on one small tree. The fixture builds the tree anew for each test, so
 * canvases attached in one test do not reach another. Shared pointers in the fixture keep the
 * objects alive while the tests work with raw pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "runtime/scene/VornSceneObjectUtil.h"

using namespace vorn::runtime;
using vorn::engine::Engine;
using vorn::engine::ManualClock;
using vorn::engine::SceneObject;

namespace {

// Canvas
// ├── Panel
// │   ├── Title
// │   └── List
// │       └── Item
// └── Footer
//     └── Item      (second "Item", found only after the first)
class SceneObjectUtilTest : public ::testing::Test {
protected:
    // Parents are made before their children because Make needs the parent's pointer. Panel also
    // comes before Footer, which the depth-first case with two "Item" objects relies on.
    SceneObjectUtilTest() : engine_(std::make_shared<ManualClock>()) {
        canvas_ = Make("Canvas", nullptr);
        panel_ = Make("Panel", canvas_);
        title_ = Make("Title", panel_);
        list_ = Make("List", panel_);
        item_ = Make("Item", list_);
        footer_ = Make("Footer", canvas_);
        footerItem_ = Make("Item", footer_);
    }

    // Returns a raw pointer that stays valid as long as held_ keeps the object. A null parent
    // makes a root.
    SceneObject* Make(const std::string& name, SceneObject* parent) {
        auto o = engine_.CreateSceneObject(name);
        o->SetParent(parent);
        held_.push_back(o);
        return o.get();
    }

    // Members are destroyed in reverse order, so held_ lets go of its objects while the engine
    // still exists.
    Engine engine_;
    std::vector<std::shared_ptr<SceneObject>> held_;
    SceneObject *canvas_, *panel_, *title_, *list_, *item_, *footer_, *footerItem_;
};

}  // namespace

TEST_F(SceneObjectUtilTest, HierarchyPaths) {
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(item_, nullptr), "Canvas/Panel/List/Item");
    // The given ancestor is left out of the path. With null, or an object that is not an ancestor,
    // the path runs from the topmost object.
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(item_, canvas_), "Panel/List/Item");
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(item_, list_), "Item");
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(canvas_, nullptr), "Canvas");
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(item_, footer_),
              "Canvas/Panel/List/Item");  // not an ancestor
    EXPECT_EQ(VornSceneObjectUtil::GetHierarchyPath(nullptr, nullptr), "");
}

TEST_F(SceneObjectUtilTest, ControlPathsEndAtTheNearestCanvas) {
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(item_),
              "Canvas/Panel/List/Item");  // no canvas: to the root
    canvas_->Attach<vorn::engine::ui::Canvas>();
    // The canvas that ends the path is itself part of it, so a canvas on the root gives the same
    // text as no canvas.
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(item_), "Canvas/Panel/List/Item");
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(canvas_), "Canvas");
    panel_->Attach<vorn::engine::ui::Canvas>();  // a nested canvas ends the path sooner
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(item_), "Panel/List/Item");
    // Panel is not above the footer's item, so this path still runs up to the outer canvas.
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(footerItem_), "Canvas/Footer/Item");
    EXPECT_EQ(VornSceneObjectUtil::GetControlFullPath(nullptr), "");
}

TEST_F(SceneObjectUtilTest, FindInChildDirectPathThenDepthFirst) {
    // "List/Item" is not a direct path from Canvas, since List lies below Panel; it is found by
    // trying the path further down. A path that matches only in part, such as "Panel/Missing",
    // gives null, as does a null root.
    struct Case {
        SceneObject* root;
        const char* name;
        SceneObject* expected;
    } cases[] = {
        {canvas_, "Panel", panel_},
        {canvas_, "Panel/List", list_},
        {canvas_, "Panel/List/Item", item_},
        {canvas_, "Item", item_},  // depth-first: Panel's subtree comes before Footer's
        {footer_, "Item", footerItem_},
        {canvas_, "List/Item", item_},
        {canvas_, "Footer/Item", footerItem_},
        {canvas_, "Title", title_},
        {canvas_, "Canvas", nullptr},  // the root itself is not searched
        {canvas_, "Missing", nullptr},
        {canvas_, "Panel/Missing", nullptr},
        {nullptr, "Panel", nullptr},
    };
    for (auto& c : cases) {
        EXPECT_EQ(VornSceneObjectUtil::FindTransformInChild(c.root, c.name), c.expected) << c.name;
        EXPECT_EQ(VornSceneObjectUtil::FindObjInChild(c.root, c.name), c.expected) << c.name;
    }
}
