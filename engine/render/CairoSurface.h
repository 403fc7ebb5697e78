#pragma once

#include <cairo.h>

#include <memory>

#include "engine/core/Texture.h"

namespace vorn::engine {

// Cairo image surfaces and textures: Cairo keeps premultiplied 32-bit pixels with the top
// row first, textures straight alpha with the bottom row first.
struct CairoSurface {
    struct Release {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
        void operator()(cairo_t* c) const { cairo_destroy(c); }
        void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, Release>;
    using Context = std::unique_ptr<cairo_t, Release>;
    using Pattern = std::unique_ptr<cairo_pattern_t, Release>;

    // An ARGB32 surface with the texture's pixels; null when Cairo could not make one.
    static Surface FromTexture(const Texture& texture);
    // The surface's pixels as a texture (it must be an ARGB32 image surface).
    static std::shared_ptr<Texture> ToTexture(cairo_surface_t* surface);
};

}  // namespace vorn::engine
