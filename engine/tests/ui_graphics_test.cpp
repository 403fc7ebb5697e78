/*
 * Checks the UI layer by building small scene trees and reading back what the components produce:
 * vertex positions, event logs, layout positions and click counts. Most tests share a fixture
 * whose root is a 400 by 400 canvas. They hang nodes under it, change a component, run a canvas
 * update or a whole engine frame, and then compare. Mesh results are read after an update, because
 * setters only mark a graphic and the mesh is rebuilt later. Expected numbers are worked out by
 * hand from sizes, borders and anchors, so changing a node's size means recomputing them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Animator.h"
#include "engine/core/Clone.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRefreshList.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleSet.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine {
// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the namespace
// of Vector2. Without it a failed comparison would print raw bytes instead of coordinates.
void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace vorn::engine

using namespace vorn::engine;
using namespace vorn::engine::ui;

namespace {

// Members are built in declaration order and destroyed in reverse: the clock must precede the
// engine that takes it, and the root object is created last, so it is released while the engine
// still exists.
struct UiGraphicsTest : ::testing::Test {
    // Shared with the engine so that Frame can move time forward by hand, which makes inertia and
    // animation steps repeatable.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    LogCapture log;
    std::shared_ptr<SceneObject> root = SceneObject::Create("Canvas");

    // The 400 by 400 size spans -200 to 200 around the centre, which leaves room for the click
    // test's button at (150, 150).
    void SetUp() override {
        root->Attach<Canvas>();
        root->Attach<UiRect>()->SetSize({400, 400});
    }
    // Makes a named object with a UiRect of the given size. A null parent means the root canvas,
    // not a detached object. Many tests drop the returned pointer and keep only a component,
    // relying on the tree to hold the object.
    std::shared_ptr<SceneObject> Node(const char* name, Vector2 size, SceneObject* parent = nullptr,
                                      Vector2 at = {}) {
        auto go = SceneObject::Create(name);
        go->SetParent(parent ? parent : root.get());
        auto rt = go->Attach<UiRect>();
        rt->SetSize(size);
        rt->SetAnchoredPosition(at);
        return go;
    }
    // Time is advanced before the frame runs, so the frame sees a step of 0.1 seconds; a speed of
    // 500 units per second then moves 50 units.
    void Frame() {
        clock->Advance(0.1);
        engine.RunFrame();
    }
};

// Copies x and y out of the mesh, so the result stays valid after a later update rebuilds the
// vertices.
std::vector<Vector2> Positions(const Graphic& g) {
    std::vector<Vector2> out;
    for (auto& v : g.canvasMesh().vertices) out.push_back({v.position.x, v.position.y});
    return out;
}

// True for an empty mesh as well, so a degenerate image may either draw nothing or draw finite
// vertices.
bool AllFinite(const Graphic& g) {
    for (auto& v : g.canvasMesh().vertices)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) ||
            !std::isfinite(v.uv0.x) || !std::isfinite(v.uv0.y))
            return false;
    return true;
}

// The ties are the interesting cases: 0.5 gives 127.5 and goes up to 128, while 0.3 gives 76.5 and
// goes down to 76, each to the even neighbour. Values outside 0 to 1 are clamped, infinities
// included, and NaN becomes 0.
TEST(ColorTest, BytesRoundHalfToEven) {
    const struct {
        float in;
        uint8_t out;
    } cases[] = {{0, 0},      {1, 255},     {-0.2f, 0},      {1.5f, 255},   {NAN, 0},
                 {0.5f, 128}, {0.3f, 76},   {0.1f, 26},      {0.7f, 178},   {0.9f, 230},
                 {0.25f, 64}, {0.75f, 191}, {INFINITY, 255}, {-INFINITY, 0}};
    for (auto& c : cases) EXPECT_EQ(ByteColor::ChannelToByte(c.in), c.out) << c.in;
    // Each channel is converted on its own: 2 clamps to 255 and -1 to 0 without disturbing the
    // others.
    EXPECT_EQ(ByteColor::FromColor({0.3f, 0.1f, 2, -1}), (ByteColor{76, 26, 255, 0}));
}

TEST_F(UiGraphicsTest, VertexHelperRefusesTrianglesOfMissingVerticesAndBeyondTheCap) {
    MeshBuilder vh;
    EXPECT_TRUE(vh.AddVert({}));
    EXPECT_TRUE(vh.AddVert({}));
    // With two vertices the valid indices are 0 and 1, so 2 is one past the end. The refused call
    // must add no indices at all, which the count of 0 below confirms.
    EXPECT_FALSE(vh.AddTriangle(0, 1, 2));
    EXPECT_FALSE(vh.AddTriangle(-1, 0, 1));
    EXPECT_EQ(vh.currentIndexCount(), 0);
    EXPECT_EQ(log.Count(LogKind::Error, "names no vertex"), 2);

    // Starts at 2 because two vertices are already in the builder; the loop ends exactly at the
    // cap.
    for (int i = 2; i < MeshBuilder::kMaxVertices; ++i) ASSERT_TRUE(vh.AddVert({}));
    EXPECT_FALSE(vh.AddVert({}));
    // A second refusal, so that the log count below can tell one message per filling from one
    // message per call.
    EXPECT_FALSE(vh.AddVert({}));
    EXPECT_EQ(vh.currentVertCount(), MeshBuilder::kMaxVertices);
    EXPECT_EQ(log.Count(LogKind::Error, "at most 65000 vertices"), 1);  // once per filling

    // A stream round trip keeps three vertices per triangle, dropping a trailing partial one.
    std::vector<UiVertex> stream(7);
    // Each x equals the vertex's index, so the values read back show which vertices survived and
    // in what order.
    for (int i = 0; i < 7; ++i) stream[static_cast<size_t>(i)].position.x = static_cast<float>(i);
    // The builder is full at this point, yet it ends with 6 vertices: the stream replaces the old
    // contents instead of adding to them.
    vh.AddUIVertexTriangleStream(stream);
    EXPECT_EQ(vh.currentVertCount(), 6);
    std::vector<UiVertex> back;
    vh.GetUIVertexStream(back);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back[5].position.x, 5);
}

TEST_F(UiGraphicsTest, ImageMeshesForEachType) {
    // A 40 x 40 sprite with a 10-pixel border at 100 pixels per unit on a 100-unit reference:
    // one sprite pixel per layout unit.
    auto texture = std::make_shared<Texture>(40, 40);
    auto sprite = Sprite::Create(texture, {0, 0, 40, 40}, 100, {10, 10, 10, 10});
    auto image = Node("image", {100, 60})->Attach<Image>();
    image->SetSprite(sprite);
    // Each cell is a quad of four vertices. Sliced has nine cells, 36 vertices, or 32 without the
    // centre; Tiled comes to 96, or 64 without its eight centre tiles.
    const struct {
        Image::Type type;
        bool fillCenter;
        int vertices;
    } cases[] = {
        {Image::Type::Simple, true, 4},
        {Image::Type::Sliced, true, 36},
        {Image::Type::Sliced, false, 32},
        // Tiled: a centre of 80 x 40 in 20 x 20 tiles (8), edges 4 + 4 + 2 + 2, four corners.
        {Image::Type::Tiled, true, 4 * (8 + 12 + 4)},
        {Image::Type::Tiled, false, 4 * (12 + 4)},
    };
    for (auto& c : cases) {
        image->SetType(c.type);
        image->SetFillCenter(c.fillCenter);
        // The setters do not rebuild the mesh by themselves, so each case needs an update before
        // its vertices are counted.
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(image->canvasMesh().vertices.size(), static_cast<size_t>(c.vertices))
            << static_cast<int>(c.type) << " " << c.fillCenter;
    }
    // Sliced: the border cells keep 10 units; the columns fall at -50, -40, 40, 50.
    image->SetType(Image::Type::Sliced);
    image->SetFillCenter(true);
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*image);
    // Vertex 0 is the bottom-left corner of the first cell and vertex 2 the corner diagonally
    // opposite, so the pair gives that cell's full extent.
    EXPECT_EQ(p[0], (Vector2{-50, -30}));
    EXPECT_EQ(p[2], (Vector2{-40, -20}));
    EXPECT_EQ(p[p.size() - 4], (Vector2{40, 20}));  // the top-right cell's first corner
    // Borders larger than the rectangle shrink together: 12 units wide gives 6 and 6.
    image->uiRect()->SetSize({12, 60});
    Canvas::ForceUpdateCanvases();
    // The 12-unit rectangle runs from -6 to 6. Borders of 10 and 10 scale down to 6 and 6, so the
    // left column ends at -6 + 6 = 0 and the columns do not overlap.
    EXPECT_EQ(Positions(*image)[2].x, 0);

    // Tiled: the last column is cut, with its texture coordinates (inner u 0.25 to 0.75).
    image->uiRect()->SetSize({70, 40});  // centre 50 wide: tiles of 20, 20 and 10
    image->SetType(Image::Type::Tiled);
    Canvas::ForceUpdateCanvases();
    // Centre tiles come first in the mesh, four vertices each, so the third starts at index 8. The
    // centre begins at -35 + 10 = -25, which puts the tiles at -25, -5 and 15.
    const auto& cut = image->canvasMesh().vertices[8];  // third centre tile
    EXPECT_EQ(cut.position.x, 15);
    EXPECT_EQ(image->canvasMesh().vertices[10].position.x, 25);
    // The last tile is 10 of 20 units wide, so it shows half of the inner range: 0.25 + 0.5 * 0.5
    // = 0.5. Squeezing the whole tile into the space would give 0.75.
    EXPECT_FLOAT_EQ(image->canvasMesh().vertices[10].uv0.x, 0.5f);
}

TEST_F(UiGraphicsTest, FilledImages) {
    auto image = Node("fill", {100, 100})->Attach<Image>();
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    Canvas::ForceUpdateCanvases();
    // A quarter of 100 units from the left edge covers x from -50 to -25. The corners run
    // bottom-left, top-left, top-right, bottom-right.
    EXPECT_EQ(Positions(*image),
              (std::vector<Vector2>{{-50, -50}, {-50, 50}, {-25, 50}, {-25, -50}}));
    // The texture is cut along with the shape, so u ends at 0.25 and the picture is revealed, not
    // squashed.
    EXPECT_FLOAT_EQ(image->canvasMesh().vertices[2].uv0.x, 0.25f);
    image->SetFillOrigin(Image::Right);
    Canvas::ForceUpdateCanvases();
    // From the right edge the same quarter starts at 50 - 25 = 25.
    EXPECT_EQ(Positions(*image)[0], (Vector2{25, -50}));

    // A quarter of a clockwise sweep from the bottom: the centre, the bottom middle, the
    // bottom-left corner and the left middle.
    image->SetFillMethod(Image::FillMethod::Radial360);
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*image);
    ASSERT_EQ(p.size(), 4u);
    const Vector2 want[] = {{0, 0}, {0, -50}, {-50, -50}, {-50, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(p[i].y, want[i].y, 1e-3) << i;
    }
    // Four points around the centre form a fan of two triangles, hence six indices.
    EXPECT_EQ(image->canvasMesh().indices.size(), 6u);
    image->SetFillAmount(1);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 7u);  // the centre, two ends, four corners

    // Nothing is drawn for zero, for an amount too small to see, or for NaN; the mesh is empty
    // instead of holding a sliver.
    for (float amount : {0.0f, 0.0005f, NAN}) {
        image->SetFillAmount(amount);
        Canvas::ForceUpdateCanvases();
        EXPECT_TRUE(image->canvasMesh().vertices.empty()) << amount;
    }
    // The amount is clamped when it is set, so it reads back as 1 without an update.
    image->SetFillAmount(7);
    EXPECT_EQ(image->fillAmount(), 1);
}

TEST_F(UiGraphicsTest, DegenerateSpritesGiveFiniteMeshes) {
    auto texture = std::make_shared<Texture>(8, 8);
    // Each row breaks one input: zero pixels per unit, an empty sprite rectangle, a zero size, a
    // size near zero, and NaN pixels per unit. All four image types run on each row, because each
    // one divides up the rectangle differently.
    const struct {
        float ppu;
        Rect rect;
        Vector2 size;
    } cases[] = {{0, {0, 0, 8, 8}, {50, 50}},
                 {100, {0, 0, 0, 0}, {50, 50}},
                 {100, {0, 0, 8, 8}, {0, 0}},
                 {100, {0, 0, 8, 8}, {1e-10f, 1e-10f}},
                 {NAN, {0, 0, 8, 8}, {50, 50}}};
    auto image = Node("odd", {50, 50})->Attach<Image>();
    for (auto& c : cases) {
        image->SetSprite(Sprite::Create(texture, c.rect, c.ppu, {2, 2, 2, 2}, {1, 1, 1, 1}));
        image->uiRect()->SetSize(c.size);
        for (auto type :
             {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled}) {
            image->SetType(type);
            Canvas::ForceUpdateCanvases();
            EXPECT_TRUE(AllFinite(*image)) << c.ppu << " " << static_cast<int>(type);
            EXPECT_LE(image->canvasMesh().vertices.size(), 65000u);
        }
    }
    // Tiles far smaller than the rectangle grow to stay within one mesh.
    image->SetSprite(Sprite::Create(texture, {0, 0, 1, 1}, 100));
    image->uiRect()->SetSize({5000, 5000});
    image->SetType(Image::Type::Tiled);
    Canvas::ForceUpdateCanvases();
    // The lower bound shows that the image is still tiled and has not collapsed into a single
    // stretched quad.
    EXPECT_GT(image->canvasMesh().vertices.size(), 1000u);
    EXPECT_LE(image->canvasMesh().vertices.size(), 65000u);
    // No refusal was logged, so the tile size was raised before building; the mesh was not cut off
    // at the vertex cap.
    EXPECT_EQ(log.Count(LogKind::Error, "at most"), 0);
}

// Writes each refresh callback into a shared list as its tag plus the stage number, or L and G for
// the two completion calls. The events pointer must be set before an update reaches the component,
// since it is used without a check.
class Recording : public UiComponent, public ICanvasRefreshable {
public:
    std::vector<std::string>* events = nullptr;
    std::string tag;
    bool fail = false;
    // Runs inside Rebuild, after the event is recorded, so a test can try to register elements
    // while a stage is in progress.
    std::function<void()> during;
    void Rebuild(CanvasRefreshStage stage) override {
        // Throws before anything is recorded, so a failing element leaves no stage entries, only
        // its completion call.
        if (fail) throw std::runtime_error("broken element");
        events->push_back(tag + std::to_string(static_cast<int>(stage)));
        if (during) during();
    }
    void LayoutComplete() override { events->push_back(tag + "L"); }
    void GraphicUpdateComplete() override { events->push_back(tag + "G"); }
};

// Stages 0 to 2 are layout and 3 and 4 are graphic. The child is registered before its parent, so
// parent-first order in the result has to come from depth in the tree and not from the order of
// registration.
TEST_F(UiGraphicsTest, CanvasUpdateRunsLayoutThenGraphicStagesOncePerElement) {
    std::vector<std::string> events;
    auto parent = Node("parent", {10, 10});
    auto child = Node("child", {10, 10}, parent.get());
    auto deep = child->Attach<Recording>();
    auto top = parent->Attach<Recording>();
    auto broken = parent->Attach<Recording>();
    auto gone = parent->Attach<Recording>();
    for (auto [r, t] : {std::pair{deep, "c"}, {top, "p"}, {broken, "x"}, {gone, "g"}}) {
        r->events = &events;
        r->tag = t;
    }
    broken->fail = true;
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*deep));
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*top));
    // Registering twice still returns true, but the element is queued a single time: p0 appears
    // once in the result.
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*top));  // once
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*broken));
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(*top));
    EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(*gone));
    // Destroyed while still queued; the update must skip it, so no event carries the tag g.
    engine.Destroy(gone.get());
    // Asking for the stage that runs is refused; asking for the graphic stages is not.
    top->during = [&] {
        top->during = nullptr;
        // Refused even though this element is already in the layout queue, and the refusal logs
        // the error counted below.
        EXPECT_FALSE(CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*deep));
        // The child was not queued for graphics before this call, so c3, c4 and cG show that a
        // request made during layout is served in the same update.
        EXPECT_TRUE(CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(*deep));
    };
    Canvas::ForceUpdateCanvases();
    // The broken element still gets its completion call, xL, and the elements after it still run:
    // one exception does not stop the pass.
    EXPECT_EQ(events, (std::vector<std::string>{"p0", "c0", "p1", "c1", "p2", "c2", "pL", "xL",
                                                "cL", "p3", "c3", "p4", "c4", "pG", "cG"}));
    EXPECT_EQ(log.Count(LogKind::Error, "inside a layout rebuild loop"), 1);
    // One exception for each layout stage, 0, 1 and 2. The element was never registered for the
    // graphic stages, so it adds no more there.
    EXPECT_EQ(log.Count(LogKind::Exception, "broken element"), 3);
    events.clear();
    // A second update finds both queues empty, the broken element included, so a failure is not
    // retried forever.
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(events.empty());
}

TEST_F(UiGraphicsTest, GraphicsRebuildWhenMarkedAndActiveOnly) {
    auto image = Node("img", {10, 10})->Attach<Image>();
    int marks = 0;
    // Added after the image is attached, so marks made while attaching are not counted.
    image->RegisterDirtyVerticesCallback([&] { ++marks; });
    Canvas::ForceUpdateCanvases();
    // Taken as a baseline after the first update, so later checks do not depend on how many builds
    // the setup needed.
    const int built = image->meshBuildCount();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->meshBuildCount(), built);  // nothing marked
    image->SetColor({1, 0, 0, 1});
    image->SetColor({1, 0, 0, 1});  // unchanged: no mark
    EXPECT_EQ(marks, 1);
    image->uiRect()->SetSize({20, 10});  // a size change marks the graphic
    EXPECT_EQ(marks, 2);
    Canvas::ForceUpdateCanvases();
    // The colour change and the size change marked the image twice, but one update serves both
    // with a single build.
    EXPECT_EQ(image->meshBuildCount(), built + 1);
    EXPECT_EQ(image->canvasMesh().vertices[0].color, (ByteColor{255, 0, 0, 255}));
    image->SetEnabled(false);
    image->SetColor({0, 1, 0, 1});
    // A disabled graphic takes the new colour without being marked, so the count stays at 2.
    EXPECT_EQ(marks, 2);
}

TEST_F(UiGraphicsTest, TogglesInAGroup) {
    auto groupObject = Node("group", {100, 100});
    auto group = groupObject->Attach<ToggleSet>();
    std::vector<std::shared_ptr<Toggle>> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto node = Node(("t" + std::to_string(i)).c_str(), {10, 10}, groupObject.get());
        // The check mark sits on its own child object, so the toggle can hide it without hiding
        // itself.
        auto check = Node("check", {8, 8}, node.get())->Attach<Image>();
        auto t = node->Attach<Toggle>();
        t->SetGraphic(check);
        t->SetGroup(group);
        t->onValueChanged().AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    toggles[2]->SetIsOn(true);
    // The old toggle reports off before the new one reports on, so listeners hear 0- and then 2+.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
    EXPECT_FALSE(toggles[0]->graphic()->enabled());
    EXPECT_TRUE(toggles[2]->graphic()->enabled());
    // The group does not allow switching off, so the request is dropped and no listener is told.
    toggles[2]->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(toggles[2]->isOn());

    PointerInfo click;
    // Sent straight to the object, with no hit test, so the outcome does not depend on where the
    // toggles lie.
    PointerEvents::ExecuteClick(*toggles[1]->sceneObject(), click);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());

    changes.clear();
    // Switches everything off in spite of the group's rule. The rule itself is unchanged
    // afterwards, as allowSwitchOff still reads false.
    group->SetAllTogglesOff();
    EXPECT_EQ(changes, (std::vector<std::string>{"1-"}));
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(group->allowSwitchOff());
    toggles[0]->SetIsOnWithoutNotify(true);
    group->SetAllTogglesOff(false);
    // Still just the 1- from before: neither the silent switch on nor the silent reset reached a
    // listener.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FALSE(toggles[0]->isOn());
}

TEST_F(UiGraphicsTest, LayoutGroupsPlaceTheirChildren) {
    auto grid = Node("grid", {100, 80});
    auto layout = grid->Attach<GridLayout>();
    layout->SetCellSize({20, 10});
    layout->SetSpacing({5, 2});
    layout->SetConstraint(GridLayout::Constraint::FixedColumnCount);
    layout->SetConstraintCount(3);
    // The first value is the left padding and the third the top, so cells start 4 units in and 6
    // units down.
    layout->SetPadding({4, 0, 6, 0});
    std::vector<std::shared_ptr<SceneObject>> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Node("cell", {1, 1}, grid.get()));
    Canvas::ForceUpdateCanvases();
    // Cell 4 is in row 1, column 1: left 4 + 25, top 6 + 12, of the grid's top-left (-50, 40).
    auto placement = CanvasSpace::LocalToAncestor(*cells[4], *grid);
    ASSERT_TRUE(placement);
    const Rect r = cells[4]->Get<UiRect>()->rect();
    // Positions are measured to the cell's bottom-left corner with y pointing up. So x is -50 + 29
    // = -21 and y is 40 - 18 - 10 = 12, the last 10 being the cell height.
    EXPECT_EQ(placement->Apply(r.min()), (Vector2{-50 + 29, 40 - 18 - 10}));
    // The cells were made 1 by 1; the grid overrides their size with its own cell size.
    EXPECT_EQ(r.size(), (Vector2{20, 10}));

    // A child added later is placed at the next update.
    auto late = Node("late", {1, 1}, grid.get());
    Canvas::ForceUpdateCanvases();
    // The new child is cell 5, in row 1 and column 2: its left is 4 + 2 * 25 = 54 from the edge,
    // and its height matches cell 4.
    EXPECT_EQ(CanvasSpace::LocalToAncestor(*late, *grid)->Apply(late->Get<UiRect>()->rect().min()),
              (Vector2{-50 + 4 + 50, 40 - 6 - 12 - 10}));

    auto row = Node("row", {100, 20});
    row->Attach<RowLayout>()->SetSpacing(10);
    auto a = Node("a", {30, 20}, row.get()), b = Node("b", {20, 20}, row.get());
    Canvas::ForceUpdateCanvases();
    // The offset is where the centre of b lands: the row's left edge, then 30 for a and 10 for
    // spacing, then half of b's width of 20.
    EXPECT_EQ(CanvasSpace::LocalToAncestor(*b, *row)->offset, (Vector2{-50 + 40 + 10, 0}));
}

// A reference to something inside the copied tree must point at the copy's own part, while a
// reference leading out of the tree keeps its target.
TEST_F(UiGraphicsTest, InstantiateCopiesATreeAndMapsItsReferences) {
    auto group = Node("group", {100, 100})->Attach<ToggleSet>();
    auto templ = Node("template", {30, 30});
    auto check = Node("check", {10, 10}, templ.get())->Attach<Image>();
    check->SetColor({0, 0, 1, 1});
    auto label = Node("Label", {30, 30}, templ.get())->Attach<Text>();
    label->SetText("7");
    auto toggle = templ->Attach<Toggle>();
    toggle->SetGraphic(check);
    toggle->SetGroup(group);
    templ->Attach<Animator>();  // not copyable
    // Switched off before cloning, so the copy starts inactive and does not enter the group at
    // once.
    templ->SetActivated(false);

    auto copy = Clone(*templ, group->sceneObject());
    EXPECT_EQ(copy->name(), "template");
    EXPECT_FALSE(copy->activated());
    EXPECT_EQ(copy->parent(), group->sceneObject());
    auto copiedToggle = copy->Get<Toggle>();
    ASSERT_TRUE(copiedToggle);
    EXPECT_EQ(copiedToggle->graphic(), copy->FindChild("check")->Get<Image>());
    EXPECT_EQ(copiedToggle->group(), group);
    EXPECT_EQ(copy->FindChild("Label")->Get<Text>()->text(), "7");
    EXPECT_EQ(copy->FindChild("check")->Get<Image>()->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(copy->Get<UiRect>()->size(), (Vector2{30, 30}));
    // The component that cannot be copied is left out with a warning; the rest of the tree is
    // still copied.
    EXPECT_FALSE(copy->Get<Animator>());
    EXPECT_EQ(log.Count(LogKind::Warning, "Animator cannot be copied"), 1);
    copy->SetActivated(true);
    // The template is inactive and so is not counted, which leaves the copy as the single member.
    EXPECT_EQ(group->toggles().size(), 1u);  // the copy joined once awake
    EXPECT_EQ(templ->FindChild("nothing/here"), nullptr);
}

TEST_F(UiGraphicsTest, ScrollViewPositionsInertiaAndValueEvents) {
    auto view = Node("view", {100, 100});
    auto viewport = Node("viewport", {100, 100}, view.get());
    auto content = Node("content", {100, 300}, viewport.get());
    auto scroll = view->Attach<ScrollView>();
    scroll->SetViewport(viewport->Get<UiRect>());
    scroll->SetContent(content->Get<UiRect>());
    EXPECT_EQ(scroll->viewRect(), viewport->Get<UiRect>().get());
    // Content of 300 in a viewport of 100 leaves 200 units to scroll. Centred content has 100
    // hidden on either side, which is 0.5.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);  // centred content
    scroll->SetVerticalNormalizedPosition(1);
    // Position 1 shows the top of the content, which means moving it down by 100 from the centre.
    EXPECT_FLOAT_EQ(content->Get<UiRect>()->anchoredPosition().y, -100);
    std::vector<Vector2> values;
    scroll->onValueChanged().AddListener([&](Vector2 v) { values.push_back(v); });
    Frame();
    EXPECT_TRUE(values.empty());  // the first late update only records the position

    scroll->SetVelocity({0, 500});
    Frame();
    ASSERT_EQ(values.size(), 1u);
    // 500 units per second for 0.1 seconds moves the content from -100 to -50, so the position
    // falls from 1 to 1 - 50 / 200 = 0.75.
    EXPECT_FLOAT_EQ(values[0].y, 0.75f);  // 50 units up of 200
    EXPECT_LT(scroll->velocity().y, 500);
    // Two more seconds are enough to coast to the end even while inertia fades the speed.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);  // held at the bottom
    // Reaching the end clears the speed as well, so the view does not keep pushing against its
    // limit.
    EXPECT_EQ(scroll->velocity().y, 0);

    // A view with no content or viewport has nothing to move, yet an out-of-range 3 must still
    // read back as 1.
    auto bare = Node("bare", {10, 10})->Attach<ScrollView>();
    bare->SetHorizontalNormalizedPosition(3);
    EXPECT_EQ(bare->horizontalNormalizedPosition(), 1);
}

// Counts the clicks delivered to its object, so a test can tell which object handled one and
// whether it was also passed on.
class Clicks : public UiComponent, public IClickHandler {
public:
    int count = 0;
    void OnClicked(PointerInfo&) override { ++count; }
};

// The front image is a child of the back one and is drawn over it. It is centred at x 40 and 50
// wide, so (40, 0) lies on both images and (-40, 0) on the back alone.
TEST_F(UiGraphicsTest, ClicksReachTheTopmostRaycastTarget) {
    auto back = Node("back", {200, 200});
    back->Attach<Image>();
    auto backClicks = back->Attach<Clicks>();
    auto front = Node("front", {50, 50}, back.get(), {40, 0});
    front->Attach<Image>();
    auto frontClicks = front->Attach<Clicks>();
    EXPECT_EQ(PointerEvents::ClickAt(*root, {40, 0}), front.get());
    EXPECT_EQ(PointerEvents::ClickAt(*root, {-40, 0}), back.get());
    front->Get<Image>()->SetRaycastTarget(false);
    // An image that is no raycast target lets the click through to what lies behind it.
    EXPECT_EQ(PointerEvents::ClickAt(*root, {40, 0}), back.get());
    back->Attach<CanvasGroup>()->SetBlocksRaycasts(false);
    // The group on the back object covers the whole subtree, and the root has no graphic of its
    // own, so nothing is hit.
    EXPECT_EQ(PointerEvents::ClickAt(*root, {40, 0}), nullptr);
    EXPECT_EQ(frontClicks->count, 1);
    // The second click at (40, 0) and the one at (-40, 0). The first went to the front object and
    // was not also handed to its parent.
    EXPECT_EQ(backClicks->count, 2);

    // Placed at (150, 150), clear of the back image, which reaches only to 100.
    auto button = Node("button", {20, 20}, nullptr, {150, 150})->Attach<Button>();
    button->sceneObject()->Attach<Image>();
    int pressed = 0;
    button->onClick().AddListener([&] { ++pressed; });
    // The right button hits the same spot but must not count as a press.
    PointerEvents::ClickAt(*root, {150, 150}, PointerButton::Right);
    EXPECT_EQ(pressed, 0);
    PointerEvents::ClickAt(*root, {150, 150});
    EXPECT_EQ(pressed, 1);
}

class AfterAnimation : public UiComponent {
public:
    std::vector<std::string>* events = nullptr;
    void OnDidApplyAnimationProperties() override { events->push_back("applied"); }
};

// The notice follows each animator update, even in a state that writes nothing, and comes after
// the writes so that listeners see the new values.
TEST_F(UiGraphicsTest, AnimatorTellsItsObjectAfterWritingProperties) {
    std::vector<std::string> events;
    auto go = Node("animated", {10, 10});
    auto animator = go->Attach<Animator>();
    animator->AddState("idle");
    animator->AddState("pulse");
    animator->AddTransition("idle", "go", "pulse");
    animator->AddStateProperty("pulse", [&] { events.push_back("write"); });
    go->Attach<AfterAnimation>()->events = &events;
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"applied"}));
    animator->SetTrigger("go");
    Frame();
    // The trigger is taken during this frame, and the new state's write already runs within it.
    EXPECT_EQ(events, (std::vector<std::string>{"applied", "write", "applied"}));
}

TEST_F(UiGraphicsTest, RectanglesFollowAnchorsAndPivots) {
    auto parent = Node("parent", {200, 100});
    auto child = Node("child", {10, 10}, parent.get())->Get<UiRect>();
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 0.5f});
    child->SetSizeDelta({-20, 0});
    child->SetPivot({0, 1});
    // The anchors span the full width and the lower half of the parent, a box of 200 by 50. The
    // size delta is added to that: 200 - 20 = 180 wide and 50 high.
    EXPECT_EQ(child->size(), (Vector2{180, 50}));
    // With the pivot at the top-left corner the rectangle extends right and down from its origin,
    // so y starts at -50.
    EXPECT_EQ(child->rect(), (Rect{0, -50, 180, 50}));
    // The reference point: the anchor box (-100..100, -50..0) at the pivot's fractions.
    EXPECT_EQ(child->localPositionInParent(), (Vector2{-100, 0}));
    child->SetSizeWithCurrentAnchors(UiRect::Axis::Horizontal, 50);
    // The wanted width of 50 is stored relative to the anchor box: 50 - 200 = -150. The height is
    // left alone.
    EXPECT_EQ(child->sizeDelta(), (Vector2{-150, 0}));
}

}  // namespace
