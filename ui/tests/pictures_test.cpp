// Every mesh graphic, mesh effect and widget drawn to a picture under the build folder, each
// checked by the colours of pixels inside and outside its shape.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PolygonHitArea.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/effects/Gradient.h"
#include "ui/effects/Mirror.h"
#include "ui/effects/OutlineShadow.h"
#include "ui/effects/PolygonMask.h"
#include "ui/effects/RectMask.h"
#include "ui/graphics/Cobweb.h"
#include "ui/graphics/DrawUtility.h"
#include "ui/graphics/RegularPolygon.h"
#include "ui/graphics/RoundRect.h"
#include "ui/tests/date_picker_scene.h"
#include "ui/widgets/ProgressBar.h"

namespace vorn::ui::testing {
namespace {

using engine::Color;
using engine::Texture;
using engine::ui::CanvasSpace;
using engine::ui::Image;
using engine::ui::Sprite;
using engine::ui::Text;
using engine::ui::UiRect;

using PicturesTest = UiFixture;

constexpr Color kTeal{0.2f, 0.6f, 1, 1};
constexpr ByteColor kTeal32{51, 153, 255, 255};

// Pixels darker than mid-grey inside a rectangle of the canvas.
int Ink(const engine::CanvasPicture& picture, engine::Rect area) {
    int ink = 0;
    for (float x = area.xMin() + 0.5f; x < area.xMax(); x += 1)
        for (float y = area.yMin() + 0.5f; y < area.yMax(); y += 1)
            ink += picture.At({x, y}).r < 128;
    return ink;
}

// A white disc on transparent pixels: rounded corners for a sliced sprite.
std::shared_ptr<Sprite> DiscSprite() {
    auto texture = std::make_shared<Texture>(32, 32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (std::hypot(x + 0.5 - 16, y + 0.5 - 16) <= 16) texture->SetPixel(x, y, kWhite);
    return Sprite::Create(texture, {0, 0, 32, 32}, 100, {16, 16, 16, 16});
}

// An 8 x 8 texture of four 4 x 4 blocks: red lower-left, green lower-right, blue upper-left,
// yellow upper-right.
std::shared_ptr<Sprite> QuadrantSprite() {
    auto texture = std::make_shared<Texture>(8, 8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            texture->SetPixel(
                x, y,
                y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : ByteColor{255, 255, 0, 255}));
    return Sprite::Create(texture, {0, 0, 8, 8});
}

TEST_F(PicturesTest, RoundRect) {
    auto rr = Add<RoundRect>("round", {200, 100});
    root->Get<UiRect>()->SetSize({240, 140});
    rr->SetSprite(DiscSprite());
    rr->SetRadius(80);  // corner cells of 40 units showing a quarter of the disc each
    rr->SetColor(kTeal);
    const auto picture = Paint("ui_round_rect");
    ExpectPixels(picture, {{{0, 0}, kTeal32},
                           {{-99, 0}, kTeal32},  // the straight edges reach the rectangle
                           {{0, 49}, kTeal32},
                           {{-80, -30}, kTeal32},  // inside the rounding
                           {{-99, -49}, kWhite},   // the corners are cut round
                           {{99, 49}, kWhite},
                           {{-92, 42}, kWhite},
                           {{105, 0}, kWhite}});  // outside the rectangle
}

TEST_F(PicturesTest, PolygonAndRing) {
    root->Get<UiRect>()->SetSize({400, 200});
    auto hexagon = Add<RegularPolygon>("hexagon", {160, 160}, nullptr, {-100, 0});
    hexagon->SetSide(6);
    hexagon->SetColor(kTeal);
    auto ring = Add<RegularPolygon>("ring", {160, 160}, nullptr, {100, 0});
    ring->SetSide(5);
    ring->SetInnerPercent(0.5f);
    ring->SetColor({1, 0, 0, 1});
    const auto picture = Paint("ui_polygon_ring");
    ExpectPixels(picture, {{{-100, 0}, kTeal32},
                           {{-100, 75}, kTeal32},  // the top vertex points up
                           {{-175, 0}, kWhite},    // the flat side: 69 from the centre
                           {{-170, 75}, kWhite},   // outside the hexagon, inside its box
                           {{100, 0}, kWhite},     // the ring's hole
                           {{100, 60}, kRed},      // on the ring, towards its top point
                           {{100, 30}, kWhite}});  // inside the inner radius of 40
}

TEST_F(PicturesTest, RadarChart) {
    auto web = Add<Cobweb>("web", {180, 180});
    web->SetSide(5);
    web->SetPercents({1, 0.5f, 0.8f, 0.2f, 0.6f});
    web->SetColor({0.1f, 0.7f, 0.3f, 1});
    const auto picture = Paint("ui_radar_chart");
    const ByteColor green{26, 179, 77, 255};
    auto along = [](int k, float r) {
        const double a = (90.0 + k * 72.0) * M_PI / 180.0;
        return Vector2{static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    };
    ExpectPixels(picture, {{along(0, 85), green},   // spoke 0 reaches 90
                           {along(2, 65), green},   // 0.8 of the way: 72.2
                           {along(3, 30), kWhite},  // 0.2 of the way: 18.7
                           {along(3, 12), green},
                           {{0, 0}, green},
                           {{95, 95}, kWhite}});
}

class Lines : public engine::ui::ClippedGraphic {
protected:
    void OnBuildMesh(engine::ui::MeshBuilder& vh) override {
        const Vector2 zigzag[] = {{-80, -60}, {-40, 60}, {0, -60}, {40, 60}};
        DrawUtility::DrawLine(vh, zigzag, Color{0, 0, 0, 1}, 6);
        DrawUtility::DrawLine(vh, {-90, 80}, {90, 80}, Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 10);
    }
};

TEST_F(PicturesTest, Lines) {
    Add<Lines>("lines", {200, 200});
    const auto picture = Paint("ui_lines");
    ExpectPixels(picture,
                 {{{-60, 0}, kBlack},  // the middle of the first segment
                  {{-20, 0}, kBlack},
                  {{-70, 10}, kWhite},  // beside it
                  {{-89, 80}, kRed},    // the two-coloured line, at its start
                  {{89, 80}, kBlue},    // and at its end
                  {{0, 88}, kWhite},
                  {{70, 0}, kWhite}},  // past the polyline's last point
                 6);
    EXPECT_TRUE(Near(picture.At({0, 80}), {128, 0, 127, 255}, 6));  // halfway: both
}

TEST_F(PicturesTest, PolygonAndRectMasks) {
    root->Get<UiRect>()->SetSize({400, 200});
    auto triangle = Add<Image>("triangle", {160, 160}, nullptr, {-100, 0});
    triangle->SetColor({1, 0, 0, 1});
    auto collider = triangle->sceneObject()->Attach<engine::PolygonHitArea>();
    collider->SetPoints({{-70, -70}, {0, 70}, {70, -70}});
    triangle->sceneObject()->Attach<PolygonMask>()->SetColliderPolygon(collider);

    auto windowed = Add<Image>("windowed", {160, 160}, nullptr, {100, 0});
    windowed->SetColor({0, 1, 0, 1});
    auto window = Node("window", {60, 40}, nullptr, {120, 30});
    windowed->sceneObject()->Attach<RectMask>()->SetMaskRect(window->Get<UiRect>());
    const auto picture = Paint("ui_masks");
    ExpectPixels(picture, {{{-100, -30}, kRed},   // inside the triangle
                           {{-100, 60}, kRed},    // near its top
                           {{-160, 50}, kWhite},  // in the image's box, outside the triangle
                           {{-40, 50}, kWhite},
                           {{120, 30}, kGreen},  // inside the window
                           {{95, 45}, kGreen},
                           {{100, -30}, kWhite},  // in the image, outside the window
                           {{160, 30}, kWhite}});
}

TEST_F(PicturesTest, Gradient) {
    root->Get<UiRect>()->SetSize({200, 220});
    auto across = Add<Image>("across", {200, 100}, nullptr, {0, 55});
    auto gradient = across->sceneObject()->Attach<Gradient>();
    gradient->SetStartColor({255, 0, 0, 255});
    gradient->SetEndColor({0, 0, 255, 255});
    auto upward = Add<Image>("upward", {200, 100}, nullptr, {0, -55});
    auto second = upward->sceneObject()->Attach<Gradient>();
    second->SetStartColor({255, 255, 0, 255});
    second->SetEndColor({0, 0, 0, 255});
    second->SetAngle(450);  // 90: bottom to top, from the end colour to the start colour
    const auto picture = Paint("ui_gradient");
    ExpectPixels(picture,
                 {{{-99, 55}, kRed},
                  {{99, 55}, kBlue},
                  {{-99, -104}, kBlack},
                  {{99, -6}, {255, 255, 0, 255}}},
                 8);
    EXPECT_TRUE(Near(picture.At({0, 55}), {128, 0, 127, 255}, 8));
    EXPECT_TRUE(Near(picture.At({0, -55}), {128, 128, 0, 255}, 8));
    ExpectPixels(picture, {{{0, 0}, kWhite}});  // the gap between them
}

TEST_F(PicturesTest, MirrorInItsThreeModes) {
    root->Get<UiRect>()->SetSize({340, 120});
    const ByteColor yellow{255, 255, 0, 255};
    const struct {
        Mirror::MirrorType type;
        float x;
    } images[] = {{Mirror::MirrorType::Horizontal, -110},
                  {Mirror::MirrorType::Vertical, 0},
                  {Mirror::MirrorType::Quarter, 110}};
    for (auto& i : images) {
        auto image = Add<Image>("mirrored", {100, 100}, nullptr, {i.x, 0});
        image->SetSprite(QuadrantSprite());
        image->sceneObject()->Attach<Mirror>()->SetMirrorType(i.type);
    }
    const auto picture = Paint("ui_mirror");
    auto at = [](float x, float dx, float dy) { return Vector2{x + dx, dy}; };
    // Horizontal: the texture squeezed into the left half, mirrored into the right one.
    ExpectPixels(picture, {{at(-110, -37.5f, -25), kRed},
                           {at(-110, -12.5f, -25), kGreen},
                           {at(-110, 12.5f, -25), kGreen},
                           {at(-110, 37.5f, -25), kRed},
                           {at(-110, 37.5f, 25), kBlue}});
    // Vertical: squeezed into the bottom half, mirrored upwards.
    ExpectPixels(picture, {{at(0, -25, -37.5f), kRed},
                           {at(0, -25, -12.5f), kBlue},
                           {at(0, -25, 12.5f), kBlue},
                           {at(0, -25, 37.5f), kRed},
                           {at(0, 25, 37.5f), kGreen}});
    // Quarter: the lower-left quarter holds the texture, the others its reflections.
    ExpectPixels(picture, {{at(110, -37.5f, -37.5f), kRed},
                           {at(110, -12.5f, -12.5f), yellow},
                           {at(110, 12.5f, -12.5f), yellow},
                           {at(110, 37.5f, -37.5f), kRed},
                           {at(110, -37.5f, 37.5f), kRed},
                           {at(110, 37.5f, 37.5f), kRed},
                           {at(110, 12.5f, 12.5f), yellow}});
    ExpectPixels(picture, {{{-165, 0}, kWhite}, {{55, 55}, kWhite}});
}

TEST_F(PicturesTest, OutlineShadow) {
    auto square = Add<Image>("square", {60, 60});
    auto effect = square->sceneObject()->Attach<OutlineShadow>();
    effect->SetShadowEffectColor({0, 0, 0, 1});
    effect->SetShadowEffectDistance({12, -12});
    effect->SetOutlineEffectColor({1, 0, 0, 1});
    effect->SetOutlineEffectDistance({3, 3});
    square->SetColor({0.9f, 0.9f, 0.2f, 1});
    const auto picture = Paint("ui_outline_shadow");
    ExpectPixels(picture, {{{0, 0}, {230, 230, 51, 255}},  // the square itself, on top
                           {{31.5f, 0}, kRed},             // the outline around it
                           {{-32, 32}, kRed},
                           {{38, -38}, kBlack},  // the shadow, down and right
                           {{38, 38}, kWhite},
                           {{-38, -38}, kWhite},
                           {{50, -50}, kWhite}});
}

TEST_F(PicturesTest, DatePicker) {
    root->Get<UiRect>()->SetSize({300, 360});
    DatePickerScene scene(*this);
    scene.picker->SetSelectDate(Date(2024, 2, 14));
    Frame();
    const auto picture = Paint("ui_date_picker", 2);
    auto centre = [&](size_t cell) {
        auto* o = scene.picker->dayItems()[cell]->sceneObject();
        return CanvasSpace::LocalToAncestor(*o, *root)->Apply({0, 0});
    };
    const ByteColor check = ByteColor::FromColor(DatePickerScene::kCheck);
    const Vector2 corner{-14, -14};  // inside the check mark, clear of the day's digits
    ExpectPixels(picture, {{centre(17) + corner, check},  // 14 February: cell 17 from 28 January
                           {centre(16) + corner, kWhite},
                           {centre(0) + corner, kWhite},
                           {{0, 140}, {242, 242, 242, 255}}});  // the panel between heading rows
    EXPECT_GT(Ink(picture, {-90, 150, 180, 30}), 20);           // "2024 二月"
    EXPECT_GT(Ink(picture, {-140, 95, 280, 20}), 20);           // the weekday headings
    EXPECT_GT(Ink(picture, {centre(17).x - 12, centre(17).y - 9, 24, 18}), 5);  // "14"
    EXPECT_EQ(Ink(picture, {-150, -180, 300, 10}), 0);                          // below the panel
}

TEST_F(PicturesTest, ProgressBar) {
    root->Get<UiRect>()->SetSize({240, 80});
    auto back = Add<Image>("back", {200, 20}, nullptr, {0, 15});
    back->SetColor({0.8f, 0.8f, 0.8f, 1});
    auto fill = Add<Image>("fill", {200, 20}, back->sceneObject());
    fill->SetColor({0, 0.7f, 0.2f, 1});
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    auto label = Add<Text>("label", {200, 24}, nullptr, {0, -20});
    label->SetFontSize(18);
    label->SetColor({0, 0, 0, 1});
    label->SetAlignment(engine::ui::TextAlignment::MiddleCenter);
    auto bar = Add<ProgressBar>("bar", {200, 20});
    bar->SetFill(fill);
    bar->SetLabel(label);
    bar->SetIsPercent(true);
    bar->SetPrecision(1);
    bar->SetPercent(0.256f);
    const auto picture = Paint("ui_progress_bar");
    EXPECT_EQ(label->text(), "25.6%");
    const ByteColor green{0, 179, 51, 255}, grey{204, 204, 204, 255};
    ExpectPixels(picture, {{{-99, 15}, green},
                           {{-50, 15}, green},
                           {{-50.5f, 24}, green},
                           {{-45, 15}, grey},  // past 25.6% of 200
                           {{90, 15}, grey},
                           {{0, 30}, kWhite}});
    EXPECT_GT(Ink(picture, {-100, -32, 200, 24}), 20);  // the label
    EXPECT_EQ(Ink(picture, {-120, 26, 240, 14}), 0);
}

}  // namespace
}  // namespace vorn::ui::testing
