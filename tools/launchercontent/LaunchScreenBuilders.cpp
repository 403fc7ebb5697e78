/*
 * Builds the object trees of the logo, message box and loading screens, and of a ship model, in
 * code. Each of the three screens starts from CanvasRoot, which hands back an inactive root; the
 * builder then adds child nodes, attaches the screen's component, stores the parts in its fields
 * and activates the root as its last step. That order is the rule to keep, since components that
 * act on waking must find their references set. The small helpers each add one kind of node below
 * a given parent, and the only state they share is the constant palette. The caller receives the
 * root, through which the rest of the tree is reached.
 */
#include "tools/launchercontent/LaunchScreenBuilders.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasFit.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/GraphicHitTest.h"
#include "engine/ui/Toggle.h"
#include "launcher/localization/UILaunchLocalizationText.h"
#include "launcher/screens/LaunchImageResourceList.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/screens/UILogo.h"
#include "tools/launchercontent/UiNode.h"

namespace vorn::tools {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::TextAlignment;

// The palette the screens share. Alpha is the last number: kPanel at 0.94 lets a little of what
// lies behind show through, the other four are opaque.
constexpr Color kNight{0.05f, 0.08f, 0.14f, 1};
constexpr Color kPanel{0.09f, 0.13f, 0.21f, 0.94f};
constexpr Color kGold{0.93f, 0.72f, 0.27f, 1};
constexpr Color kPale{0.86f, 0.9f, 0.96f, 1};
constexpr Color kDim{0.55f, 0.62f, 0.72f, 1};

// A canvas root the size of the reference screen, scaled to the screen, taking pointer hits.
// Inactive until its builder has set every reference.
std::shared_ptr<SceneObject> CanvasRoot(const std::string& name) {
    // The root's size and the scaler's reference resolution come from the same two constants.
    // Offsets and sizes in the builders are in those units, so changing one without the other
    // would shift every layout.
    auto root =
        UiNode::Make(name, nullptr, {LaunchScreenBuilders::kWidth, LaunchScreenBuilders::kHeight});
    root->SetActivated(false);
    root->Attach<engine::ui::Canvas>();
    auto scaler = root->Attach<engine::ui::CanvasFit>();
    scaler->SetUiScaleMode(engine::ui::CanvasFit::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({LaunchScreenBuilders::kWidth, LaunchScreenBuilders::kHeight});
    root->Attach<engine::ui::GraphicHitTest>();
    return root;
}

// Returns the text component and not its node, because callers store or extend the text. The node
// stays reachable through the text's sceneObject(), which KeyLabel uses.
std::shared_ptr<engine::ui::Text> Label(const std::string& name, SceneObject* parent, Vector2 size,
                                        Vector2 anchor, Vector2 offset, int fontSize, Color color,
                                        TextAlignment alignment = TextAlignment::MiddleCenter,
                                        const std::string& text = {}) {
    auto node = UiNode::Make(name, parent, size, anchor, offset);
    return UiNode::AddText(*node, text, fontSize, color, alignment);
}

// A label whose text is a launch text key, shown when it wakes.
std::shared_ptr<engine::ui::Text> KeyLabel(const std::string& name, SceneObject* parent,
                                           Vector2 size, Vector2 anchor, Vector2 offset,
                                           int fontSize, Color color, const std::string& key,
                                           TextAlignment alignment = TextAlignment::MiddleCenter) {
    // The label starts without text and only the key is stored. The key has to be in place before
    // the text component wakes, which holds as long as the root above is still inactive.
    auto text = Label(name, parent, size, anchor, offset, fontSize, color, alignment);
    text->sceneObject()->Attach<launcher::UILaunchLocalizationText>()->key = key;
    return text;
}

std::shared_ptr<engine::ui::Button> MakeButton(const std::string& name, SceneObject* parent,
                                               Color color,
                                               std::shared_ptr<engine::ui::Text>& label) {
    // Gives back two things: the button as the result and its caption through the label parameter,
    // which is overwritten. The colour goes into the badge picture while the image's own tint
    // stays white, so the badge shows unchanged. The caption of 300 by 90 fits inside the 320 by
    // 96 button.
    auto node = UiNode::Make(name, parent, {320, 96});
    auto image = UiNode::AddImage(*node, Color::White(), UiNode::Badge(name, color, 64, 20));
    image->SetType(engine::ui::Image::Type::Sliced);  // the corners keep their round
    auto button = node->Attach<engine::ui::Button>();
    label = Label("label", node.get(), {300, 90}, {0.5f, 0.5f}, {}, 36, kNight);
    return button;
}

// One look of a ship list item: name, quality and class in a row, camp below.
void ShipLook(const std::string& name, SceneObject* item, Color background, Color textColor) {
    // Both looks of an item are made here with the same child names, so only the name of the look
    // itself tells their parts apart. Renaming a child changes it in both.
    auto look = UiNode::Fill(name, item);
    UiNode::AddImage(*look, background);
    // The row's parts fit its width of 380: 250 for the name, two icons of 44 and two gaps of 10
    // make 358. The camp row below needs 36 + 10 + 300 = 346. A wider name or icon has to stay
    // within that slack.
    auto info = UiNode::Make("info", look.get(), {380, 56}, {0, 1}, {20, -12});
    info->Attach<engine::ui::RowLayout>()->SetSpacing(10);
    KeyLabel("name", info.get(), {250, 56}, {0, 1}, {}, 34, textColor, "",
             TextAlignment::MiddleLeft);
    UiNode::AddImage(*UiNode::Make("quality", info.get(), {44, 44}), Color::White());
    UiNode::AddImage(*UiNode::Make("type", info.get(), {44, 44}), Color::White());
    auto camp = UiNode::Make("camp", look.get(), {380, 40}, {0, 0}, {20, 12});
    camp->Attach<engine::ui::RowLayout>()->SetSpacing(10);
    UiNode::AddImage(*UiNode::Make("campIcon", camp.get(), {36, 36}), Color::White());
    KeyLabel("campText", camp.get(), {300, 40}, {0, 1}, {}, 26, textColor, "",
             TextAlignment::MiddleLeft);
}

// Makes a node that only carries a list of pictures, one per colour and in the order given.
// Picture names count from 1 while list positions count from 0: for "quality" with four colours,
// position 0 holds "quality1" and position 3 holds "quality4". An empty colour list gives an empty
// picture list.
std::shared_ptr<launcher::LaunchImageResourceList> Pictures(const std::string& name,
                                                            SceneObject* parent,
                                                            std::initializer_list<Color> colors) {
    auto node = SceneObject::Create(name);
    node->SetParent(parent);
    auto list = node->Attach<launcher::LaunchImageResourceList>();
    int n = 0;
    for (const Color& c : colors)
        list->ImageList.push_back(UiNode::Badge(name + std::to_string(++n), c));
    return list;
}

}  // namespace

std::shared_ptr<SceneObject> LaunchScreenBuilders::BuildLogo() {
    auto root = CanvasRoot("UILogo");
    UiNode::AddImage(*UiNode::Fill("bg", root.get()), kNight);
    auto logo = UiNode::Make("logo", root.get(), {420, 420}, {0.5f, 0.5f}, {0, 60});
    UiNode::AddImage(*logo, Color::White(), UiNode::Badge("logo", kGold, 128));
    // The mark is a child of the logo badge and centred on it, so moving the badge takes the mark
    // along; the slogan hangs on the root and stays where it is.
    Label("mark", logo.get(), {400, 160}, {0.5f, 0.5f}, {}, 120, kNight,
          TextAlignment::MiddleCenter, "VORN");
    Label("slogan", root.get(), {1200, 80}, {0.5f, 0}, {0, 170}, 48, kPale,
          TextAlignment::MiddleCenter, "扬帆起航 · Set sail");
    root->Attach<launcher::UILogo>();
    root->SetActivated(true);
    return root;
}

std::shared_ptr<SceneObject> LaunchScreenBuilders::BuildMessageBox() {
    auto root = CanvasRoot("UIMessageBox");
    UiNode::AddImage(*UiNode::Fill("mask", root.get()), {0, 0, 0, 0.6f});
    auto panel = UiNode::Make("panel", root.get(), {980, 560});
    UiNode::AddImage(*panel, kPanel);
    // The component is attached before its fields are filled. This works only because the root is
    // still inactive at this point.
    auto box = root->Attach<launcher::UILaunchMessageBox>();
    box->titleText = Label("title", panel.get(), {900, 70}, {0.5f, 1}, {0, -30}, 46, kGold);
    box->contentText = Label("content", panel.get(), {880, 260}, {0.5f, 0.5f}, {0, 20}, 36, kPale);
    auto buttons = UiNode::Make("buttons", panel.get(), {900, 110}, {0.5f, 0}, {0, 40});
    auto row = buttons->Attach<engine::ui::RowLayout>();
    row->SetSpacing(80);
    row->SetChildAlignment(TextAlignment::MiddleCenter);
    // Cancel is created first and so comes first in the row. Two buttons of 320 with the gap of 80
    // take 720 of the row's 900, which leaves 90 on each side when centred.
    box->cancelButton = MakeButton("cancel", buttons.get(), kDim, box->cancelText);
    box->okButton = MakeButton("ok", buttons.get(), kGold, box->okText);
    root->SetActivated(true);
    return root;
}

std::shared_ptr<SceneObject> LaunchScreenBuilders::BuildLoading() {
    auto root = CanvasRoot("UILaunchLoading");
    // Play-on-awake is set on an inactive root, so clip and looping are already chosen when the
    // activation at the end wakes the source.
    auto audio = root->Attach<engine::AudioSource>();
    audio->SetClip(engine::AudioClip::Create("launch_theme", 96));
    audio->SetLoop(true);
    audio->SetPlayOnAwake(true);
    auto transitions = root->Attach<engine::Animator>();
    transitions->AddState("idle", {{"loading_idle", 1}});
    transitions->AddState("switch", {{"loading_show_ships", 1.2f}});
    transitions->AddState("out1", {{"loading_ships_out", 0.8f}});
    transitions->AddState("out2", {{"loading_bg_out", 0.6f}});
    // These three states are each reached by a trigger of the same name. No transition added here
    // leads back to "idle".
    for (const char* state : {"switch", "out1", "out2"})
        transitions->AddTransition("", state, state);

    auto bg = UiNode::Fill("bg", root.get());
    UiNode::AddImage(*bg, kNight);
    KeyLabel("title", bg.get(), {1200, 90}, {0.5f, 1}, {0, -120}, 60, kPale, "str_launch_loading");

    auto loop = UiNode::Make("loopWait", root.get(), {160, 160}, {0.5f, 0.5f}, {0, -60});
    auto spinner = UiNode::AddImage(*loop, Color::White(), UiNode::Badge("spinner", kGold, 64));
    // The spinner has an animator of its own, so it can be shown or hidden whatever state the
    // root's animator is in. Here trigger and state names differ: "in" leads to "loop" and "out"
    // to "hidden".
    auto loopAnim = loop->Attach<engine::Animator>();
    loopAnim->AddState("hidden");
    loopAnim->AddState("loop", {{"loading_loop", 1.5f}});
    loopAnim->AddTransition("", "in", "loop");
    loopAnim->AddTransition("", "out", "hidden");
    // Showing and hiding change only the tint; the node stays active. The lambdas hold spinner by
    // value because they run after this function has returned, when a reference to the local would
    // dangle.
    loopAnim->AddStateProperty("loop", [spinner] { spinner->SetColor(Color::White()); });
    loopAnim->AddStateProperty("hidden", [spinner] { spinner->SetColor(Color::Clear()); });

    auto info = UiNode::Fill("loadingInfo", root.get());
    auto barBack = UiNode::Make("barBack", info.get(), {1500, 30}, {0.5f, 0}, {0, 110});
    UiNode::AddImage(*barBack, {0.2f, 0.25f, 0.33f, 1});
    // The fill covers the whole bar back, and progress is shown by how much of the image is drawn
    // from the left, not by resizing the node.
    auto barFill = UiNode::Fill("barFill", barBack.get());
    auto fill = UiNode::AddImage(*barFill, kGold);
    fill->SetType(engine::ui::Image::Type::Filled);
    fill->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    fill->SetFillOrigin(engine::ui::Image::Left);

    auto screen = root->Attach<launcher::UILaunchLoading>();
    screen->curAnim = transitions;
    screen->LoopWaitAnim = loopAnim;
    screen->audioSource = audio;
    screen->audioClipList = {engine::AudioClip::Create("showcase_theme", 120)};
    screen->processImg = fill;
    screen->bgGo = bg;
    screen->loadingInfoGo = info;
    // The four labels around the bar line up with its ends, which lie 750 to either side of the
    // centre. This one is 240 wide and centred at 630, so its right edge is at 630 + 120 = 750;
    // updateSizeTxt has its left edge at -400 - 350 = -750. A change of the bar's width means new
    // offsets for all four.
    screen->processTxt = Label("processTxt", info.get(), {240, 50}, {0.5f, 0}, {630, 160}, 40,
                               kGold, TextAlignment::MiddleRight);
    screen->updateSizeTxt = Label("updateSizeTxt", info.get(), {700, 50}, {0.5f, 0}, {-400, 160},
                                  34, kPale, TextAlignment::MiddleLeft);
    screen->speedTxt = Label("speedTxt", info.get(), {500, 50}, {0.5f, 0}, {-500, 50}, 32, kDim,
                             TextAlignment::MiddleLeft);
    screen->lastTimeTxt = Label("lastTimeTxt", info.get(), {600, 50}, {0.5f, 0}, {450, 50}, 32,
                                kDim, TextAlignment::MiddleRight);
    // The two version labels are 40 high and their offsets are 40 apart, so they stack without
    // overlapping.
    screen->curVersionTxt = Label("curVersionTxt", root.get(), {400, 40}, {1, 1}, {-30, -20}, 26,
                                  kDim, TextAlignment::MiddleRight);
    screen->targetVersionTxt = Label("targetVersionTxt", root.get(), {400, 40}, {1, 1}, {-30, -60},
                                     26, kDim, TextAlignment::MiddleRight);

    auto showcase = UiNode::Fill("viewShip", root.get());
    Label("hint", showcase.get(), {1000, 50}, {0.5f, 1}, {0, -40}, 30, kPale,
          TextAlignment::MiddleCenter, "拖动旋转 · 双指缩放");
    screen->viewShip = showcase;
    auto shipPanel = UiNode::Make("viewShipUI", root.get(), {460, 640}, {0, 0.5f}, {40, 60});
    UiNode::AddImage(*shipPanel, {0.03f, 0.05f, 0.09f, 0.7f});
    screen->viewShipUIGo = shipPanel;
    auto itemRoot = UiNode::Fill("shipItemRoot", shipPanel.get());
    // The panel's width of 460 less 20 of padding on each side gives the item's width of 420. In
    // height 600 remain: four items take 4 * 130 + 3 * 14 = 562, a fifth would run past the panel.
    auto column = itemRoot->Attach<engine::ui::ColumnLayout>();
    column->SetSpacing(14);
    column->SetPadding({20, 20, 20, 20});
    screen->shipItemRoot = itemRoot->Get<engine::ui::UiRect>();
    auto item = UiNode::Make("shipItem", itemRoot.get(), {420, 130});
    UiNode::AddImage(*item, {0, 0, 0, 0.01f});  // takes the item's clicks
    item->Attach<engine::ui::Button>();
    // Both looks fill the same item and both are left active here; this builder does not choose
    // between them.
    ShipLook("select", item.get(), {0.86f, 0.64f, 0.22f, 0.92f}, kNight);
    ShipLook("unSelect", item.get(), kPanel, kPale);
    screen->shipItemCacheGo = item;

    // The sound toggle: a round back that takes the taps, the speaker while the sound is on
    // (the toggle's graphic), the struck-out speaker while it is off (offSoundGo).
    auto volume = UiNode::Make("volume", root.get(), {84, 84}, {1, 1}, {-40, -110});
    UiNode::AddImage(*volume, Color::White(), UiNode::Badge("volumeBack", kPanel, 48));
    auto toggle = volume->Attach<engine::ui::Toggle>();
    // The starting state is set in two places that must agree: the toggle is on, and the
    // struck-out speaker is deactivated below. Setting it without notifying keeps listeners from
    // being called during the build.
    toggle->SetIsOnWithoutNotify(true);
    auto on = UiNode::Make("on", volume.get(), {64, 64});
    auto speaker = UiNode::AddImage(*on, kPale, UiNode::Speaker("soundOn", false));
    // The speaker lies over the middle of the round back. Without this it would catch the taps
    // meant for the toggle's node, and the same holds for the struck-out one.
    speaker->SetRaycastTarget(false);
    toggle->SetGraphic(speaker);
    auto off = UiNode::Make("offSound", volume.get(), {64, 64});
    UiNode::AddImage(*off, kPale, UiNode::Speaker("soundOff", true))->SetRaycastTarget(false);
    off->SetActivated(false);
    screen->noVolumeTogger = toggle;
    screen->offSoundGo = off;

    // The picture lists hang below the screen's root so that they belong to its tree and live as
    // long as it does.
    auto lists = SceneObject::Create("pictures");
    lists->SetParent(root.get());
    // The order of the colours is the order of the list, so inserting one in the middle moves the
    // later pictures to other positions. Quality and camp have four entries, type has five.
    screen->qualityImgList =
        Pictures("quality", lists.get(),
                 {{0.45f, 0.75f, 0.4f, 1}, {0.3f, 0.55f, 0.95f, 1}, {0.65f, 0.4f, 0.9f, 1}, kGold});
    screen->typeImgList = Pictures("type", lists.get(),
                                   {{0.8f, 0.3f, 0.3f, 1},
                                    {0.85f, 0.55f, 0.25f, 1},
                                    {0.3f, 0.7f, 0.7f, 1},
                                    {0.35f, 0.45f, 0.8f, 1},
                                    {0.7f, 0.7f, 0.75f, 1}});
    screen->campImgList = Pictures("camp", lists.get(),
                                   {{0.9f, 0.35f, 0.3f, 1},
                                    {0.3f, 0.6f, 0.9f, 1},
                                    {0.4f, 0.8f, 0.45f, 1},
                                    {0.95f, 0.8f, 0.3f, 1}});
    root->SetActivated(true);
    return root;
}

// Unlike the screens, a ship has no canvas and is never deactivated while it is built. The id is
// used only as the object's name; the shape is the same for each id. The hull's offset of 0.5 is
// local to the ship, so it follows when the ship is moved or turned.
std::shared_ptr<SceneObject> LaunchScreenBuilders::BuildShip(const std::string& shipId) {
    auto ship = SceneObject::Create(shipId);
    engine::Transform::Of(*ship);
    auto hull = SceneObject::Create("hull");
    hull->SetParent(ship.get());
    engine::Transform::Of(*hull)->SetLocalPosition({0, 0.5f, 0});
    return ship;
}

}  // namespace vorn::tools
