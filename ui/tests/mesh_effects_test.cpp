/*
 * Checks the vertices that mesh effects leave on an image's canvas mesh, together with the static
 * helpers of those effects. The usual path is to build an image, attach an effect, set its values,
 * force a canvas update and compare the result with figures worked out by hand. An effect that
 * works on the triangle stream turns a quad's four shared vertices into six, so the vertex count
 * also tells whether it ran. Several tests change one image step by step, and their later
 * expectations depend on the earlier steps.
 */
#include <cmath>
#include <memory>

#include "engine/physics/PolygonHitArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/effects/Gradient.h"
#include "ui/effects/Mirror.h"
#include "ui/effects/OutlineShadow.h"
#include "ui/effects/PolygonMask.h"
#include "ui/effects/RectMask.h"
#include "ui/graphics/RegularPolygon.h"
#include "ui/pools/ListPool.h"
#include "ui/tests/ui_fixture.h"

namespace vorn::ui::testing {
namespace {

using engine::Color;
using engine::Texture;
using engine::ui::Canvas;
using engine::ui::Image;
using engine::ui::Sprite;
using engine::ui::UiRect;
using engine::ui::UiVertex;

struct MeshEffectsTest : UiFixture {
    // A plain image: four vertices, a stream of six.
    std::shared_ptr<Image> Quad(Vector2 size, Vector2 at = {}) {
        return Add<Image>("quad", size, nullptr, at);
    }
    // Expands the indexed canvas mesh into three vertices per triangle, the form in which the
    // effects' output is compared. A quad with indices 0, 1, 2, 2, 3, 0 gives six entries, with
    // corners 0 and 2 appearing twice.
    static std::vector<UiVertex> Stream(const engine::ui::Graphic& g) {
        engine::ui::MeshBuilder vh;
        std::vector<UiVertex> stream;
        for (auto& v : g.canvasMesh().vertices) vh.AddVert(v);
        for (size_t i = 0; i + 2 < g.canvasMesh().indices.size(); i += 3)
            vh.AddTriangle(g.canvasMesh().indices[i], g.canvasMesh().indices[i + 1],
                           g.canvasMesh().indices[i + 2]);
        vh.GetUIVertexStream(stream);
        return stream;
    }
};

TEST_F(MeshEffectsTest, OutlineShadowMakesSixCopiesBackToFront) {
    auto image = Quad({20, 20});
    image->SetColor({1, 1, 1, 0.5f});
    Canvas::ForceUpdateCanvases();
    // Taken before the effect is attached, because afterwards the canvas mesh holds the copies as
    // well and the plain input can no longer be read from it.
    const auto input = Stream(*image);
    ASSERT_EQ(input.size(), 6u);
    auto effect = image->sceneObject()->Attach<OutlineShadow>();
    effect->SetShadowEffectColor({0, 0, 1, 0.5f});
    effect->SetShadowEffectDistance({5, -5});
    effect->SetOutlineEffectColor({1, 0, 0, 1});
    effect->SetOutlineEffectDistance({2, 3});
    // With this off the outline keeps its own alpha of 255, while the shadow is still multiplied
    // by the graphic's 128. The two expected alphas below differ for that reason.
    effect->SetOutlineUseGraphicAlpha(false);
    Canvas::ForceUpdateCanvases();
    const auto& v = image->canvasMesh().vertices;
    ASSERT_EQ(v.size(), 36u);
    // Later triangles are drawn over earlier ones, so the unmoved input has to fill the last six
    // of the 36 places to stay on top of the shadow and the outline.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v[30 + i], input[i]) << i;  // the input, last
    const struct {
        Vector2 offset;
        ByteColor color;
    } blocks[] = {{{5, -5}, {0, 0, 255, 64}},  // 128 * 128 / 255 with the graphic's alpha
                  {{2, 3}, {255, 0, 0, 255}},
                  {{2, -3}, {255, 0, 0, 255}},
                  {{-2, 3}, {255, 0, 0, 255}},
                  {{-2, -3}, {255, 0, 0, 255}}};
    // Block b starts at vertex 6 * b: the shadow at 0, the four outline copies at 6, 12, 18 and
    // 24. Only position and colour may differ from the input.
    for (size_t b = 0; b < 5; ++b) {
        for (size_t i = 0; i < 6; ++i) {
            const auto& got = v[b * 6 + i];
            EXPECT_EQ(got.position.x, input[i].position.x + blocks[b].offset.x) << b;
            EXPECT_EQ(got.position.y, input[i].position.y + blocks[b].offset.y) << b;
            EXPECT_EQ(got.color, blocks[b].color) << b;
            EXPECT_EQ(got.uv0, input[i].uv0);
        }
    }
}

// Distances are clamped to -600..600 on each axis, and a change is stored only if its squared
// length is large enough. The callback counts how often the vertices are marked dirty.
TEST_F(MeshEffectsTest, OutlineShadowDistancesAreHeldAndTinyMovesIgnored) {
    auto image = Quad({20, 20});
    auto effect = image->sceneObject()->Attach<OutlineShadow>();
    EXPECT_EQ(effect->outlineEffectColor(), (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(effect->shadowEffectDistance(), (Vector2{1, -1}));
    EXPECT_TRUE(effect->outlineUseGraphicAlpha());
    Canvas::ForceUpdateCanvases();
    int marks = 0;
    image->RegisterDirtyVerticesCallback([&] { ++marks; });
    // The cases run in order, each starting from the value the one before left stored.
    // -600.000001f rounds to -600 as a float, so the second case is no move at all. The NaN case
    // must keep the old value, while minus infinity is clamped like any other number.
    const struct {
        Vector2 set, stored;
        bool marked;
    } cases[] = {{{700, -800}, {600, -600}, true}, {{600, -600.000001f}, {600, -600}, false},
                 {{1e-6f, 0}, {1e-6f, 0}, true},   // squared move of 3.6e5 from (600, -600)
                 {{2e-6f, 0}, {1e-6f, 0}, false},  // 1e-12: below 1e-10
                 {{NAN, 0}, {1e-6f, 0}, false},    {{-INFINITY, 5}, {-600, 5}, true}};
    for (auto& c : cases) {
        const int before = marks;
        effect->SetOutlineEffectDistance(c.set);
        EXPECT_EQ(effect->outlineEffectDistance(), c.stored) << c.set.x;
        // Compares the count before and after instead of resetting it, so only the marks made by
        // this one call matter.
        EXPECT_EQ(marks > before, c.marked) << c.set.x;
    }
    effect->SetShadowEffectDistance({-1000, 1000});
    EXPECT_EQ(effect->shadowEffectDistance(), (Vector2{-600, 600}));
    const int before = marks;
    effect->SetShadowEffectColor(effect->shadowEffectColor());  // colours always mark
    EXPECT_EQ(marks, before + 1);
}

// The expected colours show the angle choosing one of four directions, not a slanted ramp: 0 runs
// left to right, 90 top to bottom, 200 right to left, and 300, -30 and -90 bottom to top. Whole
// turns are removed with the sign kept, so 450 is stored as 90 and -450 as -90.
TEST_F(MeshEffectsTest, GradientByAngle) {
    auto image = Quad({100, 100});
    auto gradient = image->sceneObject()->Attach<Gradient>();
    EXPECT_EQ(gradient->startColor(), (ByteColor{255, 255, 255, 255}));
    EXPECT_EQ(gradient->endColor(), (ByteColor{0, 0, 0, 255}));
    gradient->SetStartColor({255, 0, 0, 255});
    gradient->SetEndColor({0, 0, 255, 128});
    image->SetColor({1, 1, 1, 0.5f});  // vertex alpha 128
    // Corners: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    const ByteColor red{255, 0, 0, 128}, blue{0, 0, 255, 64};  // alpha times 128 / 255
    const struct {
        float angle, stored;
        ByteColor bottomLeft, topLeft, bottomRight;
    } cases[] = {{0, 0, red, red, blue},     {450, 90, blue, red, blue},
                 {-30, -30, red, blue, red}, {200, 200, blue, blue, red},
                 {300, 300, red, blue, red}, {-450, -90, red, blue, red}};
    for (auto& c : cases) {
        gradient->SetAngle(c.angle);
        image->SetVerticesDirty();  // the setters only store
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(gradient->angle(), c.stored);
        const auto& v = image->canvasMesh().vertices;  // the stream: 0, 1, 2 and 2, 3, 0
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[0].color, c.bottomLeft) << c.angle;
        EXPECT_EQ(v[1].color, c.topLeft) << c.angle;
        // Stream entry 4 is corner 3, because the second triangle is 2, 3, 0.
        EXPECT_EQ(v[4].color, c.bottomRight) << c.angle;
    }
    // Halfway along: truncated, not rounded (127.5 -> 127; alpha 191 * 128 / 255 = 95).
    image->uiRect()->SetSize({2, 100});
    gradient->SetAngle(0);
    engine::ui::MeshBuilder vh;
    // The rectangle now spans x -1 to 1, so x = 0 is exactly halfway. The three vertices coincide,
    // but they still need a triangle to appear in the stream. Alpha is halfway between 255 and
    // 128, 191.5 cut to 191, before the vertex alpha of 128 is applied.
    vh.AddVert({0, 0, 0}, {255, 255, 255, 128}, {});
    vh.AddVert({0, 0, 0}, {255, 255, 255, 128}, {});
    vh.AddVert({0, 0, 0}, {255, 255, 255, 128}, {});
    vh.AddTriangle(0, 1, 2);
    gradient->TweakMesh(vh);
    EXPECT_EQ(vh.vertices()[0].color, (ByteColor{127, 0, 127, 95}));

    // A rectangle with no width: position 0, the start colour, and finite throughout.
    image->uiRect()->SetSize({0, 1e-10f});
    for (float angle : {0.0f, 90.0f}) {
        gradient->SetAngle(angle);
        image->SetVerticesDirty();
        Canvas::ForceUpdateCanvases();
        // At 90 degrees the start colour is at the top, so position 0, the bottom, has the end
        // colour, whose red is 0.
        for (auto& v : image->canvasMesh().vertices) EXPECT_EQ(v.color.r, angle == 0 ? 255 : 0);
    }
    // An empty mesh or an inactive effect leaves the mesh alone.
    engine::ui::MeshBuilder empty;
    gradient->TweakMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);
    // Nothing marks the vertices here by hand, so disabling the effect must itself cause the
    // rebuild. Four vertices mean that the image's own indexed quad came through, not a stream of
    // six.
    gradient->SetEnabled(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 4u);
}

// The input is squeezed into one half, or one quarter, and reflected copies fill the rest. Six
// stream vertices become 12 with one copy and 24 with three.
TEST_F(MeshEffectsTest, MirrorSimplePathInItsThreeModes) {
    auto image = Quad({100, 50});  // the rectangle -50..50 by -25..25
    auto mirror = image->sceneObject()->Attach<Mirror>();
    const struct {
        Mirror::MirrorType type;
        bool reversed;
        size_t vertices;
        Vector2 firstCopy;  // where input corner 0 (-50, -25) ends up in its first copy
    } cases[] = {
        {Mirror::MirrorType::Horizontal, false, 12, {50, -25}},
        {Mirror::MirrorType::Horizontal, true, 12, {50, 25}},  // a point reflection
        {Mirror::MirrorType::Vertical, false, 12, {-50, 25}},
        {Mirror::MirrorType::Quarter, false, 24, {50, -25}},
        {Mirror::MirrorType::Quarter, true, 24, {50, -25}},  // no reversal for quarters
    };
    // There is no explicit dirty mark in this loop, so the test also relies on the mirror's
    // setters to cause the rebuild.
    for (auto& c : cases) {
        mirror->SetMirrorType(c.type);
        mirror->SetIsReversed(c.reversed);
        Canvas::ForceUpdateCanvases();
        const auto p = Positions(*image);
        ASSERT_EQ(p.size(), c.vertices);
        EXPECT_EQ(p[0], (Vector2{-50, -25}));
        // A copy taken backwards (the winding of one reflection) puts corner 0 last; a reversed
        // copy is taken forwards.
        EXPECT_EQ(p[c.reversed && c.type != Mirror::MirrorType::Quarter ? 6 : 11], c.firstCopy)
            << static_cast<int>(c.type) << c.reversed;
        // Squeezing comes before mirroring, so the copies must stay within the original rectangle
        // and not extend it.
        for (auto& q : p) {
            EXPECT_LE(std::fabs(q.x), 50);
            EXPECT_LE(std::fabs(q.y), 25);
        }
    }
    // The content is squeezed into the left half: input x -50..50 became -50..0.
    mirror->SetMirrorType(Mirror::MirrorType::Horizontal);
    mirror->SetIsReversed(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Positions(*image)[2], (Vector2{0, 25}));

    // The centre is the middle of the extremes, (3 + -1) / 2 = 1, not the mean of the three
    // values. The flips below reflect a coordinate within its range: 0 + 1 - 0.25 = 0.75 for x,
    // and 0.5 + 1 - 0.5 = 1 for y.
    EXPECT_EQ(Mirror::GetCenter(3, -1, 2), 1);
    EXPECT_EQ(Mirror::GetOverturnUV({0.25f, 0.5f}, 0, 1, true), (Vector2{0.75f, 0.5f}));
    EXPECT_EQ(Mirror::GetOverturnUV({0.25f, 0.5f}, 0.5f, 1, false), (Vector2{0.25f, 1}));
}

TEST_F(MeshEffectsTest, MirrorOnSlicedTiledAndFilledImages) {
    auto texture = std::make_shared<Texture>(30, 20);
    auto image = Quad({10, 20});
    // With the pivot at the lower left the rectangle runs from 0 to 10, which puts the mirror line
    // at x = 5 for the two loops below.
    image->uiRect()->SetPivot({0, 0});
    auto mirror = image->sceneObject()->Attach<Mirror>();

    // Sliced, borders 10 and 2 squeezed into 10 units (8.33 and 1.67): the centre and right
    // columns fold onto the middle and their triangles are dropped; the left column is mirrored.
    image->SetSprite(Sprite::Create(texture, {0, 0, 30, 20}, 100, {10, 4, 2, 4}));
    image->SetType(Image::Type::Sliced);
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*image);
    // Nine cells of six vertices are 54 in the stream; the left column's three cells keep 18, and
    // the mirrored copy makes 36.
    ASSERT_EQ(p.size(), 36u);  // 54 in, 18 left, doubled
    for (size_t i = 0; i < 18; ++i) EXPECT_LE(p[i].x, 5);
    for (size_t i = 18; i < 36; ++i) EXPECT_GE(p[i].x, 5);

    // Tiled: every other column of 10-unit tiles flips its texture in place.
    image->uiRect()->SetSize({40, 10});
    image->SetSprite(Sprite::Create(texture, {0, 0, 10, 10}));
    image->SetType(Image::Type::Tiled);
    Canvas::ForceUpdateCanvases();
    const auto& v = image->canvasMesh().vertices;
    ASSERT_EQ(v.size(), 24u);            // four tiles, positions and count unchanged
    const float inner = 10.0f / 30;      // the sprite's inner u spans 0..1/3
    EXPECT_FLOAT_EQ(v[0].uv0.x, 0);      // column 0 as it was
    EXPECT_FLOAT_EQ(v[6].uv0.x, inner);  // column 1: u becomes 0 + 1/3 - u
    // Entry 2 of a tile is its top-right corner, whose u was 1/3 and is now 0 + 1/3 - 1/3 = 0.
    EXPECT_FLOAT_EQ(v[6 + 2].uv0.x, 0);
    EXPECT_FLOAT_EQ(v[12].uv0.x, 0);  // column 2 as it was

    // Filled: left exactly as the image built it.
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 4u);
    // The original index order is checked too, because passing through a stream would have given
    // six separate vertices.
    EXPECT_EQ(image->canvasMesh().indices, (std::vector<int>{0, 1, 2, 2, 3, 0}));

    // Native size: twice the sprite along the mirrored axes, anchors together.
    image->SetSprite(Sprite::Create(texture, {0, 0, 30, 20}));
    auto* rt = image->uiRect();
    // The anchors are pulled apart first, so that the equality check in the loop shows
    // SetNativeSize bringing them together.
    rt->SetAnchorMax({1, 1});
    for (auto [type, size] : {std::pair{Mirror::MirrorType::Horizontal, Vector2{60, 20}},
                              {Mirror::MirrorType::Vertical, Vector2{30, 40}},
                              {Mirror::MirrorType::Quarter, Vector2{60, 40}}}) {
        mirror->SetMirrorType(type);
        mirror->SetNativeSize();
        EXPECT_EQ(rt->sizeDelta(), size);
        EXPECT_EQ(rt->anchorMax(), rt->anchorMin());
    }
}

// An ear is a corner whose triangle can be cut off. In the clockwise square corner 0 goes first,
// giving (3, 0, 1), and corners 1, 2, 3 remain. If no ear is found the result is a fan from point
// 0, and fewer than three points give no triangles.
TEST_F(MeshEffectsTest, PolygonMaskEarClipping) {
    using P = std::vector<Vector2>;
    const struct {
        const char* name;
        P points;
        std::vector<int> triangles;
    } cases[] = {
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {3, 0, 1, 1, 2, 3}},
        {"counter-clockwise square: no ear, a fan",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {0, 1, 2, 0, 2, 3}},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}},
        {"self-crossing, as defined", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {3, 0, 1, 1, 2, 3}},
        {"two points", {{0, 0}, {1, 1}}, {}},
        {"none", {}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(PolygonMask::Triangulate(c.points), c.triangles) << c.name;
    // Area2 is twice the signed area: this triangle covers 0.5 and runs counter-clockwise, so the
    // result is +1. ToLeftTest is true for the same points, since the third lies left of the line
    // from the first to the second.
    EXPECT_EQ(PolygonMask::Area2({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_TRUE(PolygonMask::ToLeftTest({0, 0}, {1, 0}, {0, 1}));
    EXPECT_FALSE(PolygonMask::ToLeftTest(P{{0, 0}, {1, 0}}, 0, 1, 2));  // no point 2
}

TEST_F(MeshEffectsTest, PolygonMaskReplacesTheMesh) {
    auto image = Quad({100, 100}, {20, 0});
    auto mask = image->sceneObject()->Attach<PolygonMask>();
    EXPECT_EQ(mask->maskType(), PolygonMask::MaskType::Polygon);
    EXPECT_EQ(mask->maskRect(), root->Get<UiRect>());  // the parent's
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 4u);  // no collider: unchanged

    // A collider on a sibling at (-20, 0): its points move by the layout offset (40, 0).
    auto shape = Node("shape", {10, 10}, nullptr, {-20, 0});
    auto collider = shape->Attach<engine::PolygonHitArea>();
    collider->SetPoints({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    mask->SetColliderPolygon(collider);
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*image);
    ASSERT_EQ(p.size(), 6u);             // two triangles
    EXPECT_EQ(p[0], (Vector2{-30, 0}));  // the first ear's point 3 (10, 0) less (40, 0)
    mask->SetIsLocal(true);
    // In local mode the collider's points are used as they are, so point 3 stays at (10, 0)
    // instead of moving to (-30, 0).
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Positions(*image)[0], (Vector2{10, 0}));

    collider->SetPoints({{0, 0}, {5, 5}});
    // The new points are set on the collider, not on the mask, so the image is marked dirty by
    // hand. Two points form no triangle and the result is an empty mesh, unlike the missing
    // collider above, which left the quad alone.
    image->SetVerticesDirty();
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(image->canvasMesh().vertices.empty());

    // A regular polygon's ring: two triangles per side, the second without area at 0 inner.
    auto polygon = Add<RegularPolygon>("polygon", {60, 80});
    polygon->SetSide(4);
    mask->SetMaskType(PolygonMask::MaskType::RegularPolygon);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 4u);  // no polygon set: unchanged
    mask->SetRegularPolygon(polygon);
    Canvas::ForceUpdateCanvases();
    p = Positions(*image);
    // Four sides with two triangles each give 24 vertices. The radius is 30, half the smaller side
    // of 60 by 80. Positions are compared with a tolerance because they come from sines and
    // cosines.
    ASSERT_EQ(p.size(), 24u);
    EXPECT_TRUE(NearPoint(p[0], {0, 0}));    // inner 0 at the centre
    EXPECT_TRUE(NearPoint(p[1], {-30, 0}));  // outer 1
    EXPECT_TRUE(NearPoint(p[2], {0, 30}));   // outer 0: straight up at radius 30

    // A value outside the enumeration empties the mesh; it does not fall back to the image's own
    // quad.
    mask->SetMaskType(static_cast<PolygonMask::MaskType>(7));
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(image->canvasMesh().vertices.empty());
}

// maskRect reports the parent when no rectangle was set, yet the mesh is replaced only after
// SetMaskRect has stored one.
TEST_F(MeshEffectsTest, RectMaskUsesOnlyAStoredRectangle) {
    auto image = Quad({100, 100}, {-20, 0});
    image->SetSprite(Sprite::Create(std::make_shared<Texture>(10, 10), {0, 0, 10, 10}));
    auto mask = image->sceneObject()->Attach<RectMask>();
    EXPECT_EQ(mask->maskRect(), root->Get<UiRect>());
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(image->canvasMesh().vertices.size(), 4u);  // the parent fallback does not count

    auto window = Node("window", {40, 40}, nullptr, {10, 0});  // canvas x -10..30
    mask->SetMaskRect(window->Get<UiRect>());
    Canvas::ForceUpdateCanvases();
    const auto p = Positions(*image);
    // The window's canvas range -10..30 becomes 10..50 when measured from the image at x = -20.
    // The six vertices are two triangles that share the diagonal from (10, -20) to (50, 20).
    EXPECT_EQ(
        p, (std::vector<Vector2>{{10, -20}, {50, -20}, {50, 20}, {10, -20}, {50, 20}, {10, 20}}));
    // Texture coordinates: the image's rectangle (-50..50) over the sprite's outer ones.
    EXPECT_FLOAT_EQ(image->canvasMesh().vertices[0].uv0.x, 0.6f);
    EXPECT_FLOAT_EQ(image->canvasMesh().vertices[0].uv0.y, 0.3f);
}

TEST_F(MeshEffectsTest, EffectsBorrowTheirListsAndReturnThem) {
    auto image = Quad({100, 100});
    auto* object = image->sceneObject();
    auto window = Node("window", {40, 40});
    object->Attach<RectMask>()->SetMaskRect(window->Get<UiRect>());
    object->Attach<Mirror>();
    object->Attach<OutlineShadow>();
    Canvas::ForceUpdateCanvases();
    auto& pool = ListPool<UiVertex>::pool();
    // Read after a first update, when the lists needed have been made. The pool is shared by all
    // users of this element type, so the test compares counts instead of expecting a fixed number.
    const int made = pool.count();
    for (int i = 0; i < 5; ++i) {
        image->SetVerticesDirty();
        Canvas::ForceUpdateCanvases();
    }
    EXPECT_EQ(pool.count(), made);  // the same lists again
    // Zero means that the effects gave back what they borrowed; a list kept by one of them would
    // still count as active.
    EXPECT_EQ(pool.activeCount(), 0);
    // In component order: the window's 6, mirrored to 12, outlined to 72.
    EXPECT_EQ(image->canvasMesh().vertices.size(), 72u);
}

TEST_F(MeshEffectsTest, LayoutRectOffsets) {
    auto parent = Node("P", {10, 10}, nullptr, {5, 5});
    auto child = Node("C", {10, 10}, parent.get(), {1, 2});
    auto grandchild = Node("G", {10, 10}, child.get(), {3, 3});
    auto sibling = Node("S", {10, 10}, nullptr, {10, 0});
    auto rt = [](const std::shared_ptr<engine::SceneObject>& o) { return o->Get<UiRect>().get(); };
    // Offsets are a's position minus b's, summed up the parent chain. From the root the grandchild
    // is at (9, 10), the parent at (5, 5), the child at (6, 7) and the sibling at (10, 0).
    // Swapping the arguments negates the result, and a null b leaves a's full sum.
    const struct {
        UiRect *a, *b;
        Vector2 want;
    } cases[] = {{rt(grandchild), rt(parent), {4, 5}},
                 {rt(parent), rt(grandchild), {-4, -5}},
                 {rt(child), rt(sibling), {6 - 10, 7}},
                 {rt(child), rt(child), {0, 0}},
                 {rt(child), nullptr, {6, 7}}};
    for (auto& c : cases) {
        EXPECT_EQ(PolygonMask::GetLayoutRectOffset(c.a, c.b), c.want);
        EXPECT_EQ(RectMask::GetLayoutRectOffset(c.a, c.b), c.want);
    }
}

}  // namespace
}  // namespace vorn::ui::testing
