/*
 * Writes and reads PNG files by way of Cairo surfaces, leaving the change of row order and alpha
 * form to CairoSurface. Failures come back as results carrying the path and a reason.
 */
#include "engine/render/PngFile.h"

#include "engine/render/CairoSurface.h"

namespace vorn::engine {

Result<void> PngFile::Write(const Texture& texture, const std::string& path) {
    auto surface = CairoSurface::FromTexture(texture);
    if (!surface) return Result<void>::Fail(kWriteFailed, "no surface for " + path);
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return Result<void>::Fail(kWriteFailed,
                                  "cannot write " + path + ": " + cairo_status_to_string(status));
    return Ok();
}

Result<std::shared_ptr<Texture>> PngFile::Read(const std::string& path) {
    // Cairo reports a missing or broken file through the status of the surface it returns, not
    // through null.
    CairoSurface::Surface png(cairo_image_surface_create_from_png(path.c_str()));
    const cairo_status_t status = cairo_surface_status(png.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return Result<std::shared_ptr<Texture>>::Fail(
            kReadFailed, "cannot read " + path + ": " + cairo_status_to_string(status));
    // Whatever format the file had, read it through an ARGB32 surface.
    const int w = cairo_image_surface_get_width(png.get());
    const int h = cairo_image_surface_get_height(png.get());
    CairoSurface::Surface argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoSurface::Context cr(cairo_create(argb.get()));
    cairo_set_source_surface(cr.get(), png.get(), 0, 0);
    // SOURCE copies the pixels with their alpha instead of blending them over the new surface.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    // Ends the context so that drawing is complete before the pixels are read.
    cr.reset();
    return CairoSurface::ToTexture(argb.get());
}

}  // namespace vorn::engine
