/*
 * Builds graphics on a test canvas and compares the vertices, colours, texture coordinates and
 * indices they generate with values worked out by hand. Most tests follow one cycle: setters
 * change a graphic, Canvas::ForceUpdateCanvases rebuilds its mesh, and canvasMesh or Positions
 * reads the result, so an assertion placed before the update would see the earlier mesh. The line
 * test needs no canvas and writes straight into a MeshBuilder. Build counters and logged errors
 * are compared too, so adding or removing an update between assertions can change the expected
 * numbers.
 */
#include <cmath>
#include <list>
#include <memory>

#include "engine/core/Animator.h"
#include "engine/ui/Image.h"
#include "ui/graphics/AnimationMeshGraphic.h"
#include "ui/graphics/Cobweb.h"
#include "ui/graphics/DrawUtility.h"
#include "ui/graphics/MeshGraphic.h"
#include "ui/graphics/RegularPolygon.h"
#include "ui/graphics/RoundRect.h"
#include "ui/tests/ui_fixture.h"

namespace vorn::ui::testing {
namespace {

using engine::Color;
using engine::LogKind;
using engine::Mesh;
using engine::Texture;
using engine::ui::Canvas;
using engine::ui::Image;
using engine::ui::MeshBuilder;
using engine::ui::Sprite;

using MeshGraphicsTest = UiFixture;

// With the default border of 8 on a 16-pixel texture, opposite borders meet in the middle. The
// inner texture coordinate is therefore 8 / 16 = 0.5 on both axes.
std::shared_ptr<Sprite> BorderedSprite(float border = 8, float ppu = 100) {
    return Sprite::Create(std::make_shared<Texture>(16, 16), {0, 0, 16, 16}, ppu,
                          {border, border, border, border});
}

TEST_F(MeshGraphicsTest, MeshGraphicScalesItsMeshAndMultipliesColours) {
    auto g = Add<MeshGraphic>("mesh", {40, 20});
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(g->canvasMesh().vertices.empty());  // no mesh, no geometry

    auto mesh = std::make_shared<Mesh>();
    // Mesh coordinates are multiplied by the 40 x 20 size of the graphic, so (0.5, 1) lands on
    // (20, 20) and (0, -1) on (0, -20). The z of 5 is there to show that depth is flattened to 0.
    mesh->vertices = {{0, 0, 5}, {1, 0, 0}, {0.5f, 1, 0}, {0, -1, 0}};
    mesh->colors32 = {{255, 255, 255, 255}, {128, 0, 255, 255}};  // shorter than the vertices
    mesh->uv = {{0, 0}, {1, 0}, {0.5f, 1}};
    mesh->triangles = {0, 1, 2, 0, 2, 9, 1};  // a bad index, and a trailing partial triangle
    g->SetColor({0.5f, 1, 1, 1});
    g->SetMesh(mesh);
    Canvas::ForceUpdateCanvases();
    const auto& v = g->canvasMesh().vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(Positions(*g), (std::vector<Vector2>{{0, 0}, {40, 0}, {20, 20}, {0, -20}}));
    EXPECT_EQ(v[0].position.z, 0);
    EXPECT_EQ(v[0].color, (ByteColor{128, 255, 255, 255}));  // 127.5 to even
    EXPECT_EQ(v[1].color, (ByteColor{64, 0, 255, 255}));     // 128/255 * 0.5 * 255 = 64
    EXPECT_EQ(v[3].color, (ByteColor{128, 255, 255, 255}));  // no mesh colour: the graphic's
    EXPECT_EQ(v[2].uv0, (engine::Vector4{0.5f, 1, 0, 0}));
    // The mesh has three texture coordinates for four vertices, and the one without an entry gets
    // zeros.
    EXPECT_EQ(v[3].uv0, (engine::Vector4{}));
    // Triangle 0, 2, 9 is dropped whole because there is no vertex 9, and the lone trailing 1
    // cannot form a triangle. The bad index costs one logged error, while the valid triangle is
    // still drawn.
    EXPECT_EQ(g->canvasMesh().indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log.Count(LogKind::Error, "names no vertex"), 1);
    EXPECT_FALSE(g->IsRaycastLocationValid({0, 0}));

    // The texture: its own, else the material's main texture, else the white one.
    EXPECT_EQ(g->mainTexture(), Texture::whiteTexture());
    auto material = std::make_shared<engine::Material>("m");
    auto fromMaterial = std::make_shared<Texture>(2, 2);
    material->SetMainTexture(fromMaterial);
    g->SetMaterial(material);
    EXPECT_EQ(g->texture(), fromMaterial);
    auto own = std::make_shared<Texture>(2, 2);
    g->SetTexture(own);
    EXPECT_EQ(g->mainTexture(), own);
    EXPECT_TRUE(g->materialDirty());
}

TEST_F(MeshGraphicsTest, AnimationRefreshesByItsFlagsIntoItsOwnMaterial) {
    auto g = Add<AnimationMeshGraphic>("anim", {10, 10});
    auto other = Add<AnimationMeshGraphic>("other", {10, 10});
    EXPECT_EQ(g->mainTexST(), (engine::Vector4{1, 1, 0, 0}));
    g->SetAnimDirtyMode(AnimDirtyMode::Vertices | AnimDirtyMode::MateralParameter);
    g->SetMainTexST({2, 2, 0.5f, 0});
    auto animator = g->sceneObject()->Attach<engine::Animator>();
    animator->AddState("idle");
    Canvas::ForceUpdateCanvases();
    // The count is taken after the first update has built the mesh, so the increase checked below
    // comes from the frame alone.
    const int built = g->meshBuildCount();
    Frame();  // the animator applies its properties, then the graphic refreshes
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->meshBuildCount(), built + 1);
    ASSERT_TRUE(g->hasOwnMaterial());
    EXPECT_EQ(g->material()->GetVector("_MainTex_ST"), (engine::Vector4{2, 2, 0.5f, 0}));
    // The shared default material, and so every other graphic, is left as it was.
    EXPECT_FALSE(engine::ui::Graphic::defaultGraphicMaterial()->GetVector("_MainTex_ST"));
    EXPECT_FALSE(other->material()->GetVector("_MainTex_ST"));

    // With no flags set, a further frame must leave the build count where it was, which shows that
    // the refresh is driven by the mode and not by the animator's presence.
    g->SetAnimDirtyMode(AnimDirtyMode::None);
    Frame();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g->meshBuildCount(), built + 1);
}

TEST_F(MeshGraphicsTest, RoundRectMirrorsOneCornerIntoFour) {
    auto rr = Add<RoundRect>("round", {100, 40});
    rr->SetSprite(BorderedSprite());
    // Each corner takes half of its size: 60 / 2 = 30 across gives X -50 + 30 = -20, and the
    // clamped 40 / 2 = 20 upwards gives Y -20 + 20 = 0. The third Y equals the second, so some
    // quads have no height but still count among the 64 vertices.
    rr->SetRadius(60);
    EXPECT_EQ(rr->type(), Image::Type::Sliced);  // marking switched it
    Canvas::ForceUpdateCanvases();
    const auto p = Positions(*rr);
    ASSERT_EQ(p.size(), 64u);  // four cells of four quads
    // Corner sizes 60 and 40 (clamped to the height): X -50, -20, 0 and Y -20, 0, 0.
    EXPECT_EQ((std::vector<Vector2>(p.begin(), p.begin() + 4)),
              (std::vector<Vector2>{{-50, -20}, {-50, 0}, {-20, 0}, {-20, -20}}));
    // The second quad is the first one reflected in X. Its vertices are reordered to start again
    // at the lower left, since a plain reflection would reverse the winding.
    EXPECT_EQ((std::vector<Vector2>(p.begin() + 4, p.begin() + 8)),
              (std::vector<Vector2>{{20, -20}, {20, 0}, {50, 0}, {50, -20}}));
    for (auto& v : p) {
        EXPECT_LE(std::fabs(v.x), 50);
        EXPECT_LE(std::fabs(v.y), 20);
    }
    // The mirrored corner samples the same corner of the sprite: outer edge at the outside.
    const auto& v = rr->canvasMesh().vertices;
    EXPECT_EQ(v[0].uv0.x, 0);     // left edge, outer u
    EXPECT_EQ(v[6].uv0.x, 0);     // right edge of the mirrored quad, outer u too
    EXPECT_EQ(v[4].uv0.x, 0.5f);  // its inner side, the inner u

    rr->SetFillCenter(false);
    Canvas::ForceUpdateCanvases();
    // Dropping the centre removes one cell of the four, which is 4 quads or 16 vertices: 64 - 16 =
    // 48.
    EXPECT_EQ(rr->canvasMesh().vertices.size(), 48u);

    const int built = rr->meshBuildCount();
    rr->SetRadius(60);  // unchanged: nothing marked
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rr->meshBuildCount(), built);

    rr->SetSprite(Sprite::Create(nullptr, {0, 0, 4, 4}));  // no border: one quad
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Positions(*rr), (std::vector<Vector2>{{-50, -20}, {-50, 20}, {50, 20}, {50, -20}}));
    EXPECT_EQ(rr->canvasMesh().indices, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    rr->SetSprite(nullptr);  // what an image draws without a sprite
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rr->canvasMesh().vertices.size(), 4u);

    // Neither a zero nor a NaN ppu may leak into the vertex positions as an infinity or NaN.
    for (float ppu : {0.0f, NAN}) {
        rr->SetSprite(Sprite::Create(nullptr, {0, 0, 16, 16}, ppu, {8, 8, 8, 8}, {2, 2, 2, 2}));
        Canvas::ForceUpdateCanvases();
        for (auto& q : Positions(*rr)) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
}

TEST_F(MeshGraphicsTest, RegularPolygonsAndRings) {
    auto poly = Add<RegularPolygon>("poly", {80, 60});
    // A filled shape has a centre plus one vertex per side, and 3 indices per side: 4 sides give 5
    // and 12. A ring has no centre, but two vertices and 6 indices per side: 8 and 24. With 0
    // sides a filled shape keeps its lone centre and a ring is empty. One side yields a single
    // triangle on just two vertices, so it has no area.
    const struct {
        uint32_t side;
        float inner;
        size_t vertices, indices;
    } cases[] = {{4, 0, 5, 12}, {4, 0.5f, 8, 24}, {3, 0, 4, 9},
                 {0, 0, 1, 0},  {0, 0.5f, 0, 0},  {1, 0, 2, 3}};
    for (auto& c : cases) {
        poly->SetSide(c.side);
        poly->SetInnerPercent(c.inner);
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(poly->canvasMesh().vertices.size(), c.vertices) << c.side << " " << c.inner;
        EXPECT_EQ(poly->canvasMesh().indices.size(), c.indices) << c.side << " " << c.inner;
    }
    poly->SetSide(4);
    poly->SetInnerPercent(0);
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*poly);
    EXPECT_TRUE(NearPoint(p[0], {0, 0}));
    EXPECT_TRUE(NearPoint(p[1], {0, 30}));   // radius: half the smaller side, first point on top
    EXPECT_TRUE(NearPoint(p[2], {-30, 0}));  // counter-clockwise
    // The points run counter-clockwise, so listing the later one first makes the triangle
    // clockwise. The last triangle, checked next, wraps round to point 1 to close the shape.
    EXPECT_EQ((std::vector<int>(poly->canvasMesh().indices.begin(),
                                poly->canvasMesh().indices.begin() + 3)),
              (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(
        (std::vector<int>(poly->canvasMesh().indices.end() - 3, poly->canvasMesh().indices.end())),
        (std::vector<int>{0, 1, 4}));
    // Texture coordinates map the rectangle onto the override sprite's outer coordinates.
    poly->SetOverrideSprite(Sprite::Create(std::make_shared<Texture>(10, 10), {0, 0, 10, 10}));
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(poly->canvasMesh().vertices[1].uv0.y, 1);  // (0, 30) of -30..30
    // The centre's x of 0 lies halfway along -40..40, hence 0.5. The mapping uses the whole 80 x
    // 60 rectangle, not the circle of radius 30.
    EXPECT_FLOAT_EQ(poly->canvasMesh().vertices[0].uv0.x, 0.5f);
    EXPECT_FALSE(poly->IsRaycastLocationValid({0, 0}));

    poly->SetSide(4000000000u);  // no range check, but no runaway mesh either
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(poly->canvasMesh().vertices.empty());
    EXPECT_EQ(log.Count(LogKind::Error, "exceed one mesh"), 1);
    // A rectangle without size leaves nothing to divide by when positions are mapped to texture
    // coordinates, yet the results must stay finite. The small side count also replaces the
    // rejected one.
    poly->uiRect()->SetSize({0, 0});
    poly->SetSide(5);
    Canvas::ForceUpdateCanvases();
    for (auto& v : poly->canvasMesh().vertices) EXPECT_TRUE(std::isfinite(v.uv0.x));
}

TEST_F(MeshGraphicsTest, CobwebSpokesByPercentage) {
    auto web = Add<Cobweb>("web", {100, 200});
    web->SetPercents({0, 1, 0.5f});
    web->SetColor({0.3f, 0.1f, 1, 1});
    Canvas::ForceUpdateCanvases();
    auto p = Positions(*web);
    ASSERT_EQ(p.size(), 4u);
    // The radius is half the smaller side, 50, and a percentage p reaches 0.01 + 0.99 * p of it.
    // So 0 still leaves a stub of 0.5, and 0.5 gives 0.505 * 50 = 25.25.
    const float radii[] = {0.01f * 50, 50, 0.505f * 50};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(std::hypot(p[k + 1].x, p[k + 1].y), radii[k], 1e-3) << k;
    // Both channels fall on a half and round to even: 0.3 * 255 = 76.5 becomes 76, and 0.1 * 255 =
    // 25.5 becomes 26.
    EXPECT_EQ(web->canvasMesh().vertices[2].color, (ByteColor{76, 26, 255, 255}));
    EXPECT_EQ(web->canvasMesh().vertices[2].uv0, (engine::Vector4{0, 1, 0, 0}));
    EXPECT_EQ(web->canvasMesh().indices, (std::vector<int>{0, 2, 1, 0, 3, 2, 0, 1, 3}));

    // Reading outside the three stored percentages returns 0 on either side of the range.
    EXPECT_EQ(web->GetPercent(-1), 0);
    EXPECT_EQ(web->GetPercent(3), 0);
    web->SetPercent(7, 0.9f);  // ignored
    web->SetPercent(0, 0.9f);
    EXPECT_EQ(web->percents(), (std::vector<float>{0.9f, 1, 0.5f}));
    web->SetSide(5);  // two percentages missing: 0
    Canvas::ForceUpdateCanvases();
    // Vertex 0 is the centre, so vertex 5 is the tip of the fifth spoke. Its missing percentage
    // counts as 0 and gives the minimum radius, 0.01 * 50 = 0.5.
    EXPECT_NEAR(std::hypot(Positions(*web)[5].x, Positions(*web)[5].y), 0.5f, 1e-3);
}

TEST_F(MeshGraphicsTest, DrawLineQuads) {
    MeshBuilder vh;
    DrawUtility::DrawLine(vh, {0, 0}, {10, 0}, Color::White(), 2);
    std::vector<Vector2> p;
    for (auto& v : vh.vertices()) p.push_back({v.position.x, v.position.y});
    ASSERT_EQ(p.size(), 4u);
    // A width of 2 puts the edges 1 unit to each side of the line. The quad begins on the right of
    // the drawing direction at the start point, crosses to the left, then returns along the end
    // point.
    const Vector2 want[] = {{0, -1}, {0, 1}, {10, 1}, {10, -1}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(NearPoint(p[static_cast<size_t>(i)], want[i])) << i;
    EXPECT_EQ(vh.vertices()[2].uv0, (engine::Vector4{1, 1, 0, 0}));

    vh.Clear();
    DrawUtility::DrawLine(vh, {0, 0}, {0, 10}, Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 4);
    // Drawn upwards, the line has its right side towards positive x, so half the width of 4 puts
    // the first vertex at (2, 0). Vertex 0 belongs to the start and carries its colour, while
    // vertex 2 belongs to the end.
    EXPECT_TRUE(NearPoint({vh.vertices()[0].position.x, vh.vertices()[0].position.y}, {2, 0}));
    EXPECT_EQ(vh.vertices()[0].color, kRed);
    EXPECT_EQ(vh.vertices()[2].color, kBlue);

    // Polylines from any sequence: one segment per neighbouring pair, no joins.
    vh.Clear();
    const Vector2 array[] = {{0, 0}, {5, 5}, {10, 0}};
    DrawUtility::DrawLine(vh, array, Color::White(), 1);
    // Three points make two segments, each with its own 4 vertices and 6 indices. The middle
    // point's vertices are not shared.
    EXPECT_EQ(vh.currentVertCount(), 8);
    EXPECT_EQ(vh.currentIndexCount(), 12);
    vh.Clear();
    // A single point has no neighbour to pair with, so nothing is added.
    DrawUtility::DrawLine(vh, std::list<Vector2>{{1, 1}}, Color::White(), 1);
    EXPECT_EQ(vh.currentVertCount(), 0);
}

}  // namespace
}  // namespace vorn::ui::testing
