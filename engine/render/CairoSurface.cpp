/*
 * Copies pixels between the engine's textures, with straight alpha, and cairo's ARGB32 images,
 * whose colours are premultiplied by alpha. Both directions flip the rows and work on the image
 * memory directly, with a flush before the access.
 */
#include "engine/render/CairoSurface.h"

#include <cstdint>

namespace vorn::engine {

CairoSurface::Surface CairoSurface::FromTexture(const Texture& texture) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texture.width(), texture.height()));
    // On failure cairo returns an error object, not null, so the status has to be asked.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < texture.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < texture.width(); ++x) {
            const ByteColor c = texture.GetPixel(x, texture.height() - 1 - y);
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            auto pre = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
            row[x] = static_cast<uint32_t>(c.a) << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
        }
    }
    // Tells cairo that its memory was written from outside, so it drops anything cached.
    cairo_surface_mark_dirty(s.get());
    return s;
}

// The surface must be an ARGB32 image, since each pixel is read as one 32-bit word with alpha on
// top.
std::shared_ptr<Texture> CairoSurface::ToTexture(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto texture = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const auto a = static_cast<uint8_t>(p >> 24);
            // Undoes the premultiplication with rounding: 100 at alpha 128 gives 25564 / 128 =
            // 199, so a 200 can come back one lower. Alpha 0 would divide by zero and yields
            // black.
            auto straight = [&](uint32_t v) {
                return static_cast<uint8_t>(a ? (v * 255 + a / 2) / a : 0);
            };
            texture->SetPixel(
                x, h - 1 - y,
                {straight(p >> 16 & 0xff), straight(p >> 8 & 0xff), straight(p & 0xff), a});
        }
    }
    return texture;
}

}  // namespace vorn::engine
