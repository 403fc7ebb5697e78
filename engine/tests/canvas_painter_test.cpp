/*
 * Paints small canvases into pixels and checks single points against colours worked out by hand.
 * The fixture supplies a canvas of 200 by 100, Add hangs graphics under it, and CanvasPainter
 * returns a picture whose At takes canvas coordinates, with the origin in the centre and y
 * upwards. Some pictures also go through a PNG file and back. The rest covers textures looked up
 * by path and the error codes for what cannot be painted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/render/CanvasPainter.h"
#include "engine/render/PngFile.h"
#include "engine/render/UiFont.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "tools/testing/TestPictures.h"

using namespace vorn::engine;
using namespace vorn::engine::ui;

namespace {

// Members are built in the order written, so the engine exists before the root object and outlives
// it.
struct CanvasPainterTest : ::testing::Test {
    Engine engine{std::make_shared<ManualClock>()};
    LogCapture log;
    std::shared_ptr<SceneObject> root = Canvas(200, 100);

    static std::shared_ptr<SceneObject> Canvas(float w, float h) {
        auto root = SceneObject::Create("Canvas");
        // Qualified because inside the fixture the plain name means this function, not the
        // component.
        root->Attach<ui::Canvas>();
        root->Attach<UiRect>()->SetSize({w, h});
        return root;
    }
    template <class T>
    std::shared_ptr<T> Add(const char* name, Vector2 size, Vector2 at,
                           SceneObject* parent = nullptr) {
        // The rectangle is attached and placed before the graphic, and the new object hangs under
        // the root unless a parent is given. Positions are offsets of the centre from the parent's
        // centre.
        auto go = SceneObject::Create(name);
        go->SetParent(parent ? parent : root.get());
        auto rt = go->Attach<UiRect>();
        rt->SetSize(size);
        rt->SetAnchoredPosition(at);
        return go->Attach<T>();
    }
};

// Two colours are alike when no channel differs by more than the tolerance.
::testing::AssertionResult Near(ByteColor got, ByteColor want, int tolerance = 2) {
    // Channels are subtracted as ints, so a difference below zero does not wrap round. The unary
    // plus below prints them as numbers and not as characters.
    for (auto [g, w] :
         {std::pair{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}})
        if (std::abs(g - w) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << +got.r << "," << +got.g << "," << +got.b << "," << +got.a
                   << ") want (" << +want.r << "," << +want.g << "," << +want.b << "," << +want.a
                   << ")";
    return ::testing::AssertionSuccess();
}

constexpr ByteColor kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

TEST_F(CanvasPainterTest, ColouredRectangleOverTheBackgroundAndThroughAPngFile) {
    auto image = Add<Image>("red", {100, 50}, {-40, 0});
    image->SetColor({1, 0, 0, 1});
    const auto path = vorn::testing::PicturePath("painter_rectangle");
    auto picture = CanvasPainter::PaintToPng(*root, path);
    ASSERT_TRUE(picture) << picture.message();
    EXPECT_EQ(picture->pixels->width(), 200);
    EXPECT_EQ(picture->pixels->height(), 100);
    // The image spans x -90..10 and y -25..25 of the canvas, which spans -100..100, -50..50.
    for (Vector2 in : {Vector2{-89, -24}, {-40, 0}, {9, 24}})
        EXPECT_TRUE(Near(picture->At(in), kRed));
    // Each point lies at least two units outside an edge, so blending along the border cannot
    // affect it.
    for (Vector2 out : {Vector2{-95, 0}, {12, 0}, {-40, 27}, {-40, -27}})
        EXPECT_TRUE(Near(picture->At(out), kWhite));

    // Every pixel must come back exactly, without the tolerance used elsewhere.
    auto read = PngFile::Read(path);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ((*read)->pixels(), picture->pixels->pixels());
}

TEST_F(CanvasPainterTest, TextureCoordinatesMapTheSpriteOntoEachTriangle) {
    auto texture = std::make_shared<Texture>(2, 2);
    // Row 0 is the bottom row, so red belongs at the lower left and yellow at the upper right.
    texture->SetPixel(0, 0, kRed);
    texture->SetPixel(1, 0, kGreen);
    texture->SetPixel(0, 1, kBlue);
    texture->SetPixel(1, 1, kYellow);
    // Each of the four texels covers 50 by 50 units, which puts their centres at -25 and 25.
    auto image = Add<Image>("quads", {100, 100}, {0, 0});
    image->SetSprite(Sprite::Create(texture, {0, 0, 2, 2}));
    auto picture = CanvasPainter::PaintToPng(*root, vorn::testing::PicturePath("painter_texture"));
    ASSERT_TRUE(picture) << picture.message();
    // Texel centres lie a quarter in; pixel centres half a pixel off them, blended a little.
    EXPECT_TRUE(Near(picture->At({-25, -25}), kRed, 8));
    EXPECT_TRUE(Near(picture->At({25, -25}), kGreen, 8));
    EXPECT_TRUE(Near(picture->At({-25, 25}), kBlue, 8));
    EXPECT_TRUE(Near(picture->At({25, 25}), kYellow, 8));

    // The material's "_MainTex_ST" offsets the texture: half a texture to the right, held at
    // its edge.
    auto shifted = std::make_shared<Material>("shifted");
    // The first two numbers scale and the last two shift: the left sample moves from 0.25 to 0.75,
    // which is green, and the right one from 0.75 to 1.25, which is held at the edge and is green
    // too.
    shifted->SetVector(Material::kMainTexST, {1, 1, 0.5f, 0});
    image->SetMaterial(shifted);
    picture = CanvasPainter::Paint(*root);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(Near(picture->At({-25, -25}), kGreen, 8));
    EXPECT_TRUE(Near(picture->At({25, -25}), kGreen, 8));
    image->SetMaterial(nullptr);

    // The image's colour tints the texels; a canvas group's alpha fades the whole.
    image->SetColor({0.5f, 1, 1, 1});
    root->Attach<CanvasGroup>()->SetAlpha(0.5f);
    picture = CanvasPainter::Paint(*root);
    ASSERT_TRUE(picture);
    // Yellow times the tint is (128, 255, 0). At half alpha over white, red is (128 + 255) / 2 =
    // 191 and blue (0 + 255) / 2 = 128, rounded.
    EXPECT_TRUE(Near(picture->At({25, 25}), {191, 255, 128, 255}, 8));  // (128, 255, 0) over white
}

TEST_F(CanvasPainterTest, TextsInTheCjkFont) {
    EXPECT_EQ(UiFont::Family(), UiFont::kFamily);
    // Without the glyph the font could still draw a placeholder, and counting ink below would not
    // tell the difference.
    EXPECT_TRUE(UiFont::HasGlyph(U'周'));
    auto text = Add<Text>("label", {120, 60}, {0, 0});
    text->SetText("周日 25");
    text->SetFontSize(30);
    text->SetColor({0, 0, 0, 1});
    text->SetAlignment(TextAlignment::MiddleCenter);
    auto picture = CanvasPainter::PaintToPng(*root, vorn::testing::PicturePath("painter_text"));
    ASSERT_TRUE(picture) << picture.message();
    int inkInside = 0, inkOutside = 0;
    // Samples pixel centres, hence the added half, and leaves out the outermost rows and columns.
    for (int x = -99; x < 100; ++x) {
        for (int y = -49; y < 50; ++y) {
            // The text is black on white, so one channel is enough to tell ink from background.
            const bool dark = picture->At({x + 0.5f, y + 0.5f}).r < 128;
            const bool inside = x >= -60 && x < 60 && y >= -30 && y < 30;
            (inside ? inkInside : inkOutside) += dark;
        }
    }
    // A low bound that shows text was drawn at all without depending on exact glyph shapes; the
    // zero below shows that none of it leaves the 120 by 60 box.
    EXPECT_GT(inkInside, 100);
    EXPECT_EQ(inkOutside, 0);
}

// Triangles given straight to the builder: one far off the picture, one with a NaN corner.
class Wild : public ClippedGraphic {
protected:
    void OnBuildMesh(MeshBuilder& vh) override {
        const ByteColor red{255, 0, 0, 255};
        vh.AddVert({-1e30f, -1e30f, 0}, red, {});
        vh.AddVert({1e30f, -1e30f, 0}, red, {});
        vh.AddVert({0, 1e30f, 0}, red, {});
        vh.AddVert({0, 0, 0}, red, {});
        vh.AddVert({50, NAN, 0}, red, {});
        vh.AddVert({50, 50, 0}, red, {});
        // The first triangle has corners far beyond the range of an int. In the second,
        // comparisons with the NaN corner are false, so bounds worked out from it cannot be relied
        // on.
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(3, 4, 5);
    }
};

TEST_F(CanvasPainterTest, TrianglesFarOffThePictureOrBrokenAreSafe) {
    Add<Wild>("wild", {10, 10}, {0, 0});
    auto picture = CanvasPainter::Paint(*root);
    ASSERT_TRUE(picture) << picture.message();
    // Only completion and the picture's size are checked; what colour such triangles leave is not
    // promised.
    EXPECT_EQ(picture->pixels->width(), 200);
}

TEST_F(CanvasPainterTest, ResourcesHoldObjectsAndReadPngTextures) {
    const auto dir = std::filesystem::path(vorn::testing::PictureFolder()) / "resources-root";
    std::filesystem::remove_all(dir);
    // The data root is shared by the whole program and the fixture does not restore it, so the
    // test resets it at its end.
    Application::SetDataRoot(dir.string());
    const auto folder = std::filesystem::path(Application::dataPath()) / "Resources" / "Icons";
    std::filesystem::create_directories(folder);
    Texture icon(3, 2);
    // The last column of the upper row in a picture that is not square: swapped axes or flipped
    // rows would move the green pixel.
    icon.SetPixel(2, 1, kGreen);
    ASSERT_TRUE(PngFile::Write(icon, (folder / "ok.png").string()));

    auto read = Resources::LoadTexture("Icons/ok");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 3);
    EXPECT_EQ(read->GetPixel(2, 1), kGreen);  // rows keep their order through the file
    EXPECT_EQ(Resources::LoadTexture("Icons/missing"), nullptr);
    // This path leads to the file just read, so null here means the step upwards was refused, not
    // that the file is missing.
    EXPECT_EQ(Resources::LoadTexture("../Resources/Icons/ok"), nullptr);

    auto sprite = Sprite::Create(read, {0, 0, 3, 2});
    Resources::SetObject("Icons/ok", sprite);
    // The object set by hand comes back as the same instance, under a path that also names a file
    // on disk.
    EXPECT_EQ(Resources::Load<Sprite>("Icons/ok"), sprite);
    EXPECT_EQ(Resources::Load<Texture>("Icons/other"), nullptr);
    Resources::Clear();
    // The picture is still on disk, but no sprite is made from it once the registered one is gone.
    EXPECT_EQ(Resources::Load<Sprite>("Icons/ok"), nullptr);
    Application::Reset();
    std::filesystem::remove_all(dir);
}

TEST_F(CanvasPainterTest, RefusesWhatCannotBePictured) {
    auto bare = SceneObject::Create("bare");
    // An object without a UiRect has no size to make a picture of.
    EXPECT_EQ(CanvasPainter::Paint(*bare).code(), CanvasPainter::kNoRectangle);
    // An empty width, a negative height and a width too large for a picture all give the same
    // code.
    for (Vector2 size : {Vector2{0, 10}, Vector2{10, -5}, Vector2{1e9f, 10}}) {
        root->Get<UiRect>()->SetSize(size);
        EXPECT_EQ(CanvasPainter::Paint(*root).code(), CanvasPainter::kBadSize);
    }
    // A missing file is reported through the result's code as well, not by an exception.
    EXPECT_EQ(PngFile::Read("/nonexistent/x.png").code(), PngFile::kReadFailed);
}

}  // namespace
