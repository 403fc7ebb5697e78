#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace vorn::engine {

// A texture of 32-bit pixels in straight (not premultiplied) alpha. Pixel (0, 0) is the
// lower-left one, so texture coordinate (0, 0) is the lower-left corner and (1, 1) the
// upper-right one. Main thread only, as every engine object; the shared white texture is
// made once and never changed.
class Texture {
public:
    // A size below 1 counts as 1; every pixel starts transparent black.
    Texture(int width, int height, std::string name = {});

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the texture: transparent black.
    ByteColor GetPixel(int x, int y) const;
    // Outside the texture: ignored.
    void SetPixel(int x, int y, ByteColor color);
    void Fill(ByteColor color);
    const std::vector<ByteColor>& pixels() const { return pixels_; }

    // The engine's 4 x 4 opaque white texture, drawn by graphics that have no texture.
    static const std::shared_ptr<Texture>& whiteTexture();

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<ByteColor> pixels_;  // rows from the bottom
};

}  // namespace vorn::engine
