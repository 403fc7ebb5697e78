/*
 * Drives the panel base class and its single-instance variant through lookups, canvas groups,
 * templates, lifecycle hooks and sprite loading on a real engine with a hand-moved clock. The
 * fixture builds a small object tree with a recording panel on its root, and tests compare results
 * with raw pointers into that tree. Most tests also capture the log, because whether a miss is
 * silent, a warning or an error is part of the behaviour being held in place. Engine time moves
 * when a test calls Frame, and teardown empties the static resource table so that entries do not
 * reach the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/sdk/ui/CsdkUiComponentBase.h"
#include "chat/sdk/ui/CsdkUiSingleComponent.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Renderer.h"
#include "engine/core/Texture.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Sprite.h"

namespace vorn::chat {
namespace {

using engine::LogKind;
using engine::SceneObject;

// Records its hooks and the thread each ran on.
class ChatPanel : public CsdkUiComponentBase {
public:
    // In call order. Tests read this after the panel has been destroyed in the engine, which works
    // because the fixture's shared pointer keeps the C++ object.
    std::vector<std::string> hooks;
    // Parallel to hooks: entry i is the thread on which hooks[i] ran.
    std::vector<std::thread::id> threads;

protected:
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void OnBecameInvisible() override { Note("OnBecameInvisible"); }
    void OnEnabled() override { Note("OnEnabled"); }
    void Update() override { Note("Update"); }
    void OnFixedStep() override { Note("OnFixedStep"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        hooks.push_back(hook);
        threads.push_back(std::this_thread::get_id());
    }
};

// Sees the visibility hook that the base keeps to itself.
struct VisibilityWatch : engine::Component, engine::VisibilityListener {
    // Serves as a control: when this rises while the panel's hooks stay the same, the renderer's
    // events were still being sent.
    int visible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override {}
};

// Overrides nothing, so its root object takes the default name, which is the class name.
class FriendListPanel : public CsdkUiSingleComponent<FriendListPanel> {};

class RenamedPanel : public CsdkUiSingleComponent<RenamedPanel> {
public:
    // Replaces the default class-based name of the root object.
    std::string PanelSceneObjectName() const override { return "UIFriendRoot"; }
};

// Members are initialised in declaration order, and that order matters: the engine needs the
// clock, and the tree's initialisers call Child, which writes to kept.
struct UiHelperTest : ::testing::Test {
    // Shared with the engine, so advancing it here changes the time the engine reads.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    std::vector<std::shared_ptr<SceneObject>> kept;  // made before the tree below

    // Panel
    //   Top / Middle / Leaf
    //   Other / Deep / Leaf2
    std::shared_ptr<SceneObject> panelObject = SceneObject::Create("Panel");
    // An owning handle, so the panel's records stay readable after engine.Destroy.
    std::shared_ptr<ChatPanel> panel = panelObject->Attach<ChatPanel>();
    // The raw pointers from here on own nothing; kept holds the objects for the life of the
    // fixture.
    SceneObject* top = Child(panelObject.get(), "Top");
    SceneObject* middle = Child(top, "Middle");
    SceneObject* leaf = Child(middle, "Leaf");
    SceneObject* other = Child(panelObject.get(), "Other");
    SceneObject* leaf2 = Child(Child(other, "Deep"), "Leaf2");

    // Runs while the fixture is still being constructed, so it may use no member declared after
    // kept. It also accepts parents outside the panel's tree, as the single-panel test does.
    SceneObject* Child(SceneObject* parent, const std::string& name) {
        auto child = SceneObject::Create(name);
        child->SetParent(parent);
        kept.push_back(child);
        return child.get();
    }
    // One fixed step per frame.
    void Frame() {
        // The clock moves first so that the frame sees the new time.
        clock->Advance(1.0 / 30);
        engine.RunFrame();
    }
    void TearDown() override { engine::Resources::Clear(); }
};

// A path is tried as written from the panel's root. If that fails, a fuzzy lookup walks name by
// name and warns with the full path it found, while a strict one reports an error.
TEST_F(UiHelperTest, PathLookupFindsDirectlyOrByWalkingAndReportsEveryDetour) {
    struct Case {
        const char* path;
        bool fuzzy;
        // Null for a miss.
        SceneObject* expected;
        LogKind lineType;  // ignored when no line is expected
        std::string line;  // empty: the lookup is silent
    };
    // A leading "Panel" is dropped before the search, so "Panel/Leaf2" is logged as "Leaf2". Fuzzy
    // only permits the walk: "Top" resolves directly and stays silent. For "Middle/Leaf" the
    // direct try fails because Middle is not a child of Panel; the walk finds Middle under Top,
    // then Leaf under Middle, and reports "Top/Middle/Leaf".
    const std::vector<Case> cases = {
        {"Top/Middle/Leaf", false, leaf, LogKind::Log, ""},
        {"Panel/Top/Middle/Leaf", false, leaf, LogKind::Log, ""},
        {"Top", true, top, LogKind::Log, ""},
        // The walk searches each name among all descendants.
        {"Middle/Leaf", true, leaf, LogKind::Warning,
         "Please Use FullPath to GetChildByPath: root = Panel, path = Middle/Leaf, "
         "fullPath = Top/Middle/Leaf"},
        {"Panel/Leaf2", true, leaf2, LogKind::Warning,
         "Please Use FullPath to GetChildByPath: root = Panel, path = Leaf2, "
         "fullPath = Other/Deep/Leaf2"},
        {"Middle/Leaf", false, nullptr, LogKind::Error,
         "can not found: root = Panel, path = Middle/Leaf"},
        {"Missing/Leaf", true, nullptr, LogKind::Error,
         "can not found: root = Panel, path = Missing/Leaf"},
        // Empty pieces are kept, and no object is named "".
        {"Top//Leaf", true, nullptr, LogKind::Error,
         "can not found: root = Panel, path = Top//Leaf"},
        {"", true, nullptr, LogKind::Error, "can not found: root = Panel, path = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.fuzzy ? " (fuzzy)" : " (strict)"));
        // A new capture for each row, so lines from an earlier row cannot count for this one.
        engine::LogCapture log;
        EXPECT_EQ(panel->GetChildByPath(c.path, c.fuzzy), c.expected);
        const auto lines = log.Lines();
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            // Stops here on a wrong count, since the next checks index the first line.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].type, c.lineType);
            EXPECT_EQ(lines[0].text, c.line);
        }
    }
}

// With an explicit root, paths and the reported full path are relative to that root, but the error
// for a miss names the panel's own object.
TEST_F(UiHelperTest, RootedLookupStripsTheRootsNameAndNamesTheAskingPanelOnAMiss) {
    engine::LogCapture log;
    // "Other" is the root's own name and is dropped, leaving "Deep/Leaf2".
    EXPECT_EQ(panel->GetChildByPath(other, "Other/Deep/Leaf2"), leaf2);
    EXPECT_EQ(panel->GetChildByPath(other, "Leaf2", true), leaf2);
    EXPECT_TRUE(log.Contains("root = Other, path = Leaf2, fullPath = Deep/Leaf2"));
    log.Clear();

    // Leaf does exist under Top/Middle, so null here shows that the search stays below the given
    // root.
    EXPECT_EQ(panel->GetChildByPath(other, "Leaf"), nullptr);
    EXPECT_EQ(log.Count(LogKind::Error, "can not found: root = Panel, path = Leaf"), 1);
    log.Clear();

    // The typed variable selects the overload that takes a root object. A null root yields one
    // line of its own, with no "can not found" line added.
    SceneObject* noRoot = nullptr;
    EXPECT_EQ(panel->GetChildByPath(noRoot, "Top"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Null root node");
}

TEST_F(UiHelperTest, ChildByNameAndChildComponents) {
    auto group = leaf->Attach<engine::ui::CanvasGroup>();
    engine::LogCapture log;
    // Lookup by name reaches any depth: Leaf is three levels below the panel.
    EXPECT_EQ(panel->GetChild("Leaf"), leaf);
    // The second argument names the object whose descendants are searched.
    EXPECT_EQ(panel->GetChild("Leaf2", "Other"), leaf2);
    EXPECT_EQ(panel->GetChild("Leaf", "Other"), nullptr);  // not under that source
    EXPECT_EQ(panel->GetChild("Leaf", "Missing"), nullptr);
    // Unlike the path lookups, a miss by name writes nothing, even when the source itself is
    // unknown.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(panel->GetChildComponent<engine::ui::CanvasGroup>("Top/Middle/Leaf"), group);
    EXPECT_EQ(panel->GetChildComponent<engine::ui::CanvasGroup>(middle, "Leaf"), group);
    // A child without the component answers null without a word.
    EXPECT_EQ(panel->GetChildComponent<engine::ui::CanvasGroup>("Top/Middle"), nullptr);
    EXPECT_TRUE(log.Lines().empty());

    // Here the child itself is missing, which is worth a warning; a child that merely lacks the
    // component is not.
    EXPECT_EQ(panel->GetChildComponent<engine::ui::CanvasGroup>("Top/Gone"), nullptr);
    EXPECT_EQ(log.Count(LogKind::Warning, "can not get Child Component by path Top/Gone"), 1);
}

TEST_F(UiHelperTest, CanvasGroupsShowAndHideAndAMissingGroupIsOnlyReported) {
    auto group = top->Attach<engine::ui::CanvasGroup>();
    // Hiding switches the two input flags along with the alpha, and showing must restore all
    // three.
    panel->HideCanvasGroup(group.get());
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    panel->ShowCanvasGroup(group.get());
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_TRUE(group->interactable());
    EXPECT_TRUE(group->blocksRaycasts());

    // Neither call may crash on null, and each leaves exactly one error line.
    engine::LogCapture log;
    panel->ShowCanvasGroup(nullptr);
    panel->HideCanvasGroup(nullptr);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.type, LogKind::Error);
        EXPECT_EQ(line.text, "canvasGroup is null");
    }
}

TEST_F(UiHelperTest, TemplatesAreCopiedUnderTheParentKeepingWorldOrLocalPlacement) {
    // The engine calls this factory by path, and it builds a new bubble on each call.
    engine.RegisterTemplate("Templates/ChatBubble", [] {
        auto bubble = SceneObject::Create("ChatBubble");
        // The bubble has no parent yet, so this is its world position as well.
        engine::Transform::Of(*bubble)->SetLocalPosition({1, 2, 0});
        // The handle to Text ends with this statement; the copy is later searched for it to show
        // that children come along.
        SceneObject::Create("Text")->SetParent(bubble.get());
        return bubble;
    });
    // A parent away from the origin makes the two placements give different numbers.
    engine::Transform::Of(*top)->SetLocalPosition({10, 0, 0});

    // False keeps the local position: 10 from the parent plus 1 gives a world x of 11.
    auto local = panel->AddTemplateAtSceneObject(top, "Templates/ChatBubble", false);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->parent(), top);
    ASSERT_TRUE(local->FindChild("Text"));
    EXPECT_FLOAT_EQ(engine::Transform::Of(*local)->position().x, 11);

    // True keeps the world position: x stays 1, so the local x becomes 1 - 10 = -9.
    auto world = panel->AddTemplateAtSceneObject(top, "Templates/ChatBubble", true);
    ASSERT_TRUE(world);
    EXPECT_EQ(world->parent(), top);
    EXPECT_FLOAT_EQ(engine::Transform::Of(*world)->position().x, 1);
    EXPECT_FLOAT_EQ(engine::Transform::Of(*world)->localPosition().x, -9);

    engine::LogCapture log;
    EXPECT_EQ(panel->AddTemplateAtSceneObject(top, "Templates/Missing", false), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, LogKind::Error);
    EXPECT_NE(log.Lines()[0].text.find("Templates/Missing"), std::string::npos);
}

TEST_F(UiHelperTest, HooksRunOnTheMainThreadAndStopWhenThePanelIsDestroyed) {
    auto renderer = panelObject->Attach<engine::Renderer>();
    auto watch = panelObject->Attach<VisibilityWatch>();
    // One frame takes the panel as far as Update. It advances one fixed step, hence the single
    // OnFixedStep in the expected list.
    Frame();
    // Becoming visible adds nothing to the panel's list; the watch component is what sees it.
    renderer->SetVisible(true);
    renderer->SetVisible(false);
    EXPECT_EQ(watch->visible, 1);

    engine.Destroy(panel.get());  // the panel goes, its object stays
    const std::vector<std::string> expected = {"Awake",       "OnEnabled", "Start",
                                               "OnFixedStep", "Update",    "OnBecameInvisible",
                                               "OnDisable",   "OnDestroy"};
    // No frame has run since Destroy, so OnDisable and OnDestroy must already have happened when
    // it returned.
    EXPECT_EQ(panel->hooks, expected);
    for (auto thread : panel->threads) EXPECT_EQ(thread, engine.mainThreadId());

    // A destroyed panel hears nothing more, and its lookups find nothing.
    Frame();
    // The same toggles as before: the watch reaches 2, so the events were sent and the panel
    // stayed deaf to them.
    renderer->SetVisible(true);
    renderer->SetVisible(false);
    EXPECT_EQ(watch->visible, 2);
    EXPECT_EQ(panel->hooks, expected);
    engine::LogCapture log;
    EXPECT_EQ(panel->GetChildByPath("Top"), nullptr);
    EXPECT_EQ(panel->GetChild("Top"), nullptr);
    // One line for two lookups: the path lookup reports the lost root, and the lookup by name
    // stays silent.
    EXPECT_EQ(log.Count(LogKind::Error, "Null root node"), 1);
}

TEST_F(UiHelperTest, SinglePanelIsNamedAfterItsClassAndLooksUpBelowItself) {
    // The first use creates the panel and its object; no test code attaches it.
    auto friends = FriendListPanel::Instance();
    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->rootSceneObjectName(), "FriendListPanel");
    EXPECT_EQ(friends->sceneObject()->name(), "FriendListPanel");
    EXPECT_EQ(RenamedPanel::Instance()->rootSceneObjectName(), "UIFriendRoot");

    auto* list = Child(friends->sceneObject(), "List");
    auto* item = Child(Child(list, "Viewport"), "Item");
    engine::LogCapture log;
    EXPECT_EQ(friends->GetChildByPath("FriendListPanel/List/Viewport/Item"), item);
    EXPECT_TRUE(log.Lines().empty());
    // The walk finds Item among all descendants of List and so steps over Viewport.
    EXPECT_EQ(friends->GetChildByPath("List/Item", true), item);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The single panel puts a line break before fullPath where the plain panel's message has a
    // comma and a space.
    EXPECT_EQ(log.Lines()[0].text,
              "Please Use FullPath to GetChildByPath: root = FriendListPanel, path = List/Item"
              "\nfullPath = List/Viewport/Item");
    log.Clear();
    EXPECT_EQ(friends->GetChildByPath("List/Item"), nullptr);
    EXPECT_EQ(log.Count(LogKind::Error, "can not found: root = FriendListPanel"), 1);

    // Once the panel is gone the next use makes a fresh one; after quit there is none.
    friends->Dispose();
    Frame();
    auto again = FriendListPanel::Instance();
    ASSERT_TRUE(again);
    // The old handle is still held, so its address cannot be reused and the inequality proves a
    // new object.
    EXPECT_NE(again, friends);
    // The children added to the old panel do not carry over.
    EXPECT_EQ(again->GetChildByPath("List"), nullptr);
    engine.Quit();
    // After quit, asking for the instance must not create one.
    EXPECT_EQ(FriendListPanel::Instance(), nullptr);
}

TEST_F(UiHelperTest, SpritesComeFromTheBuiltInResourcesByTypeAndPath) {
    // No texture is needed, since only the identity of the sprite is compared.
    auto sprite = engine::ui::Sprite::Create(nullptr, {0, 0, 4, 4}, 100, {}, {}, "icon");
    engine::Resources::SetObject("Icons/friend", sprite);
    engine::Resources::SetObject("Icons/texture", std::make_shared<engine::Texture>(2, 2));
    auto friends = FriendListPanel::Instance();
    engine::LogCapture log;
    EXPECT_EQ(friends->LoadSpriteByPath("Icons/friend"), sprite);
    // The entry exists but has another type, and the answer is the same as for an unknown path:
    // null, with nothing logged.
    EXPECT_EQ(friends->LoadSpriteByPath("Icons/texture"), nullptr);  // not a sprite
    EXPECT_EQ(friends->LoadSpriteByPath("Icons/none"), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace vorn::chat
