/*
 * Stores a texture as one flat array of pixels, row after row, with bounds checks on single-pixel
 * access.
 */
#include "engine/core/Texture.h"

#include <algorithm>

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {

// The array is sized from the clamped members, not the arguments, which relies on width_ and
// height_ being declared before pixels_.
Texture::Texture(int width, int height, std::string name)
    : name_(std::move(name)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

ByteColor Texture::GetPixel(int x, int y) const {
    VORN_MAIN_THREAD_ONLY("Texture::GetPixel");
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // In a texture 4 wide, pixel (1, 2) is at 2 * 4 + 1 = 9. The casts come before the
    // multiplication so that it is not done in int.
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture::SetPixel(int x, int y, ByteColor color) {
    VORN_MAIN_THREAD_ONLY("Texture::SetPixel");
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

void Texture::Fill(ByteColor color) {
    VORN_MAIN_THREAD_ONLY("Texture::Fill");
    std::fill(pixels_.begin(), pixels_.end(), color);
}

const std::shared_ptr<Texture>& Texture::whiteTexture() {
    VORN_MAIN_THREAD_ONLY("Texture::whiteTexture");
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(4, 4, "White");
        t->Fill(ByteColor::White());
        return t;
    }();
    return white;
}

}  // namespace vorn::engine
