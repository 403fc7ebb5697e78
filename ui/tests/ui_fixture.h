/*
 * Builds the small scene that canvas tests run in, and the comparisons they check it with. A test
 * adds nodes under the root canvas, moves time on with Frame, then reads component state or paints
 * the canvas and samples its pixels. Time moves only through the manual clock, so a test decides
 * how long each frame lasts. The comparison helpers return assertion results that carry both
 * values, printed through the PrintTo overloads.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/render/CanvasPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "tools/testing/TestPictures.h"

namespace vorn::engine {
// googletest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of the types they print.
inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
// Unary plus promotes each channel to int; a byte-sized channel would otherwise be written as a
// character.
inline void PrintTo(const ByteColor& c, std::ostream* os) {
    *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
}
}  // namespace vorn::engine

namespace vorn::ui::testing {

using engine::ByteColor;
using engine::Vector2;

// An engine on a manual clock and a canvas whose root rectangle is centred on (0, 0).
struct UiFixture : ::testing::Test {
    // Members are initialised in this order: the engine needs the clock, and the root canvas is
    // created once the engine exists.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    engine::LogCapture log;
    std::shared_ptr<engine::SceneObject> root = MakeCanvas({200, 200});

    static std::shared_ptr<engine::SceneObject> MakeCanvas(Vector2 size) {
        auto root = engine::SceneObject::Create("Canvas");
        root->Attach<engine::ui::Canvas>();
        root->Attach<engine::ui::UiRect>()->SetSize(size);
        return root;
    }
    // A node with a rectangle of that size, its pivot at the given anchored position.
    std::shared_ptr<engine::SceneObject> Node(const std::string& name, Vector2 size,
                                              engine::SceneObject* parent = nullptr,
                                              Vector2 at = {}) {
        auto go = engine::SceneObject::Create(name);
        // Without a parent the node hangs directly under the root canvas, so Paint includes it.
        go->SetParent(parent ? parent : root.get());
        auto rt = go->Attach<engine::ui::UiRect>();
        rt->SetSize(size);
        rt->SetAnchoredPosition(at);
        return go;
    }
    template <class T>
    std::shared_ptr<T> Add(const std::string& name, Vector2 size,
                           engine::SceneObject* parent = nullptr, Vector2 at = {}) {
        return Node(name, size, parent, at)->Attach<T>();
    }
    // Advances the clock before running the frame, so that the frame already sees the new time.
    void Frame(double seconds = 1.0 / 30) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
    // Paints the canvas to pictures/<name>.png beside the test program.
    engine::CanvasPicture Paint(const std::string& name, float pixelsPerUnit = 1) {
        engine::CanvasPainter::Options options;
        options.pixelsPerUnit = pixelsPerUnit;
        auto picture =
            engine::CanvasPainter::PaintToPng(*root, vorn::testing::PicturePath(name), options);
        // A failed paint is recorded without stopping the test; the caller then gets an empty
        // picture.
        EXPECT_TRUE(picture) << picture.message();
        return picture ? std::move(*picture) : engine::CanvasPicture{};
    }
};

// Colours alike within a tolerance per channel.
inline ::testing::AssertionResult Near(ByteColor got, ByteColor want, int tolerance = 3) {
    // The list takes its element type from the first pair, which is why only that one is spelled
    // out.
    for (auto [g, w] :
         {std::pair{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}})
        if (std::abs(g - w) > tolerance)
            return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got)
                                                 << " want " << ::testing::PrintToString(want);
    return ::testing::AssertionSuccess();
}

// Every sample point of a picture has its expected colour.
struct Sample {
    Vector2 at;
    ByteColor want;
};
inline void ExpectPixels(const engine::CanvasPicture& picture, const std::vector<Sample>& samples,
                         int tolerance = 3) {
    // Uses a non-fatal expectation, so one wrong sample does not hide the others.
    for (const auto& s : samples)
        EXPECT_TRUE(Near(picture.At(s.at), s.want, tolerance))
            << "at " << ::testing::PrintToString(s.at);
}

// Vertex positions in mesh order, with z dropped.
inline std::vector<Vector2> Positions(const engine::ui::Graphic& g) {
    std::vector<Vector2> out;
    for (auto& v : g.canvasMesh().vertices) out.push_back({v.position.x, v.position.y});
    return out;
}

inline ::testing::AssertionResult NearPoint(Vector2 got, Vector2 want, float eps = 1e-3f) {
    // The bound is inclusive, and a NaN coordinate fails because its comparison is false.
    if (std::abs(got.x - want.x) <= eps && std::abs(got.y - want.y) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ::testing::PrintToString(got) << " want " << ::testing::PrintToString(want);
}

constexpr ByteColor kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255},
    kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace vorn::ui::testing
