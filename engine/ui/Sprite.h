#pragma once

#include <memory>
#include <string>

#include "engine/core/Texture.h"
#include "engine/core/Vectors.h"

namespace vorn::engine::ui {

// A rectangle of a texture drawn by images. Its rectangle and border (left, bottom, right,
// top) are in texture pixels; the padding (same order) is the transparent margin trimmed off
// the rectangle when the sprite was packed, so only the rectangle less the padding is stored
// in the texture. Pixels per unit turn sprite pixels into layout units at the canvas's
// reference. Immutable once made; any thread may read it.
class Sprite {
public:
    // A null texture counts as the engine's white texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          float pixelsPerUnit = 100, const Vector4& border = {},
                                          const Vector4& padding = {}, std::string name = {});

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::string& name() const { return name_; }
    const Rect& rect() const { return rect_; }
    const Vector4& border() const { return border_; }
    const Vector4& padding() const { return padding_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Texture coordinates of the stored area: (x, y) the minimum, (z, w) the maximum.
    Vector4 outerUV() const;
    // Texture coordinates of the area inside the border.
    Vector4 innerUV() const;
    bool hasBorder() const {
        return border_.x != 0 || border_.y != 0 || border_.z != 0 || border_.w != 0;
    }

private:
    Sprite() = default;

    std::shared_ptr<Texture> texture_;
    std::string name_;
    Rect rect_;
    Vector4 border_;
    Vector4 padding_;
    float pixelsPerUnit_ = 100;
};

}  // namespace vorn::engine::ui
