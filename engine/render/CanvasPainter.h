#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/core/Texture.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

class SceneObject;

// A picture of a canvas: its pixels (bottom row first, as textures) and the part of the
// canvas root's local units they show.
struct CanvasPicture {
    std::shared_ptr<Texture> pixels;
    Rect area;
    float pixelsPerUnit = 1;

    // The pixel under a point of the canvas root's local units (transparent black outside).
    ByteColor At(const Vector2& canvasPoint) const;
};

// Paints a canvas into a picture, the one way the UI becomes pictures. The canvas is updated
// first (layouts, then meshes), then every active object below the root is drawn in canvas
// order, over a background:
// - a graphic's mesh, triangle by triangle: its first texture coordinates (scaled and offset
//   by the material's "_MainTex_ST") sample the graphic's main texture, bilinearly and held at
//   the edges, and the texel is multiplied by the vertex colours interpolated across the
//   triangle;
// - a text in the picture font (see UiFont) at its size and colour, placed by its alignment;
// with the alpha of every canvas group above multiplied in. The picture covers the root's
// rectangle. Main thread only.
class CanvasPainter {
public:
    struct Options {
        float pixelsPerUnit = 1;
        Color background = Color::White();
    };
    enum Code { kNoRectangle = 1, kBadSize = 2, kDrawFailed = 3 };
    // Pictures are at most this many pixels on a side.
    static constexpr int kMaxSide = 8192;

    static Result<CanvasPicture> Paint(SceneObject& canvasRoot, const Options& options);
    static Result<CanvasPicture> Paint(SceneObject& canvasRoot) { return Paint(canvasRoot, {}); }
    // Paints and writes the picture as a PNG file.
    static Result<CanvasPicture> PaintToPng(SceneObject& canvasRoot, const std::string& path,
                                            const Options& options);
    static Result<CanvasPicture> PaintToPng(SceneObject& canvasRoot, const std::string& path) {
        return PaintToPng(canvasRoot, path, {});
    }
};

}  // namespace vorn::engine
