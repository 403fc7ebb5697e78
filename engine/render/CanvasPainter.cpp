/*
 * Draws a canvas with Cairo and returns it as a texture. Paint() checks the size, brings the
 * canvases up to date, fills the background, then walks the nodes in draw order and hands each
 * active graphic to a Painter as text or as a mesh. A mesh triangle is sampled into a small tile
 * of its own, tinted there by Tint() and blended onto the picture, so later nodes cover earlier
 * ones. Positions go from local units through a Placement to canvas-root units, then through
 * ToDevice to pixels.
 */
#include "engine/render/CanvasPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/render/CairoSurface.h"
#include "engine/render/PngFile.h"
#include "engine/render/UiFont.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine {
namespace {

using ui::Placement;

struct Point {
    double x, y;
};

// Canvas-root units to picture pixels (y down, as Cairo draws).
struct ToDevice {
    // The top edge of the area becomes row 0: with y from 0 to 100 and scale 2, a point at y 90
    // lands (100 - 90) * 2 = 20 pixels down.
    Rect area;
    double scale;
    Point operator()(const Vector2& p) const {
        return {(p.x - area.x) * scale, (area.yMax() - p.y) * scale};
    }
};

// Twice the signed area of the triangle abc: the sign tells its winding, and zero means the points
// lie on one line.
double Cross(Point a, Point b, Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Multiplies from the object itself up to its topmost parent, not stopping at the canvas root; two
// nested groups at 0.5 give 0.25.
float GroupAlpha(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto group = o->Get<ui::CanvasGroup>()) alpha *= group->alpha();
    return alpha;
}

// Serves a single Paint() call. It borrows the Cairo context, which must outlive the drawing, and
// owns the converted textures.
class Painter {
public:
    Painter(cairo_t* cr, int width, int height, ToDevice toDevice)
        : cr_(cr), width_(width), height_(height), toDevice_(toDevice) {}

    // Takes the indices in threes. A triangle with an index outside the vertex list is dropped
    // alone, and one or two indices left over at the end are ignored.
    void DrawMesh(const ui::Graphic& graphic, const Placement& placement, float alpha) {
        const ui::UIMesh& mesh = graphic.canvasMesh();
        if (mesh.indices.empty()) return;
        auto texture = graphic.mainTexture();
        if (!texture) texture = Texture::whiteTexture();
        cairo_surface_t* surface = SurfaceOf(*texture);
        if (!surface) return;
        auto material = graphic.material();
        const Vector4 st = material ? material->mainTextureScaleOffset() : Vector4{1, 1, 0, 0};
        // The 2 is added to i because size() - 2 is unsigned and would wrap round for a single
        // index.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::array<const ui::UiVertex*, 3> v{};
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const int idx = mesh.indices[i + static_cast<size_t>(k)];
                if (idx < 0 || idx >= static_cast<int>(mesh.vertices.size()))
                    valid = false;
                else
                    v[static_cast<size_t>(k)] = &mesh.vertices[static_cast<size_t>(idx)];
            }
            if (valid) DrawTriangle(v, placement, *texture, surface, st, alpha);
        }
    }

    // Places each line by its own width, without wrapping or clipping it to the rectangle.
    void DrawText(const ui::Text& text, const Placement& placement, float alpha) {
        cairo_font_face_t* face = UiFont::Face();
        if (!face || text.text().empty() || text.fontSize() <= 0) return;
        const Rect r = text.GetPixelAdjustedRect();
        const Point low = toDevice_(placement.Apply(r.min()));
        const Point high = toDevice_(placement.Apply(r.max()));
        // The y flip swaps the corners and a negative scale can swap them again, so the edges are
        // sorted.
        const double left = std::min(low.x, high.x), right = std::max(low.x, high.x);
        const double top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
        const double size = text.fontSize() * toDevice_.scale * std::fabs(placement.scale.y);
        // One infinite or NaN edge makes the whole sum non-finite, so a single test covers all
        // four.
        if (!std::isfinite(size) || size <= 0 || !std::isfinite(left + right + top + bottom))
            return;

        std::vector<std::string> lines;
        std::stringstream in(text.text());
        // Blank lines within the text keep their height, but a final newline adds no line.
        for (std::string line; std::getline(in, line);) lines.push_back(line);

        cairo_save(cr_);
        cairo_set_font_face(cr_, face);
        cairo_set_font_size(cr_, size);
        const Color c = text.color();
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * alpha);
        cairo_font_extents_t font;
        cairo_font_extents(cr_, &font);
        // Read as row * 3 + column, so it must lie in 0 to 8: 5 gives row 1 (middle) and column 2
        // (right).
        const int anchor = static_cast<int>(text.alignment());
        const double block = font.height * static_cast<double>(lines.size());
        const double vertical[3] = {top, (top + bottom - block) / 2, bottom - block};
        // Cairo places text by its baseline, which lies one ascent below the top of the line.
        double y = vertical[anchor / 3] + font.ascent;
        for (const auto& line : lines) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr_, line.c_str(), &extents);
            const double horizontal[3] = {left, (left + right - extents.x_advance) / 2,
                                          right - extents.x_advance};
            cairo_move_to(cr_, horizontal[anchor % 3], y);
            cairo_show_text(cr_, line.c_str());
            y += font.height;
        }
        cairo_restore(cr_);
    }

private:
    // Converts a texture once per Painter. The key is its address, so textures must stay alive and
    // unchanged while painting; a failed conversion is kept as null and not tried again.
    cairo_surface_t* SurfaceOf(const Texture& texture) {
        auto it = surfaces_.find(&texture);
        if (it == surfaces_.end())
            it = surfaces_.emplace(&texture, CairoSurface::FromTexture(texture)).first;
        return it->second.get();
    }

    // Draws nothing for a triangle that is degenerate, has a non-finite corner or whose box misses
    // the picture.
    void DrawTriangle(const std::array<const ui::UiVertex*, 3>& v, const Placement& placement,
                      const Texture& texture, cairo_surface_t* surface, const Vector4& st,
                      float alpha) {
        Point p[3];
        Point t[3];  // texel coordinates, top row first
        for (int k = 0; k < 3; ++k) {
            const ui::UiVertex& vertex = *v[static_cast<size_t>(k)];
            p[k] = toDevice_(placement.Apply({vertex.position.x, vertex.position.y}));
            const double u = vertex.uv0.x * st.x + st.z, w = vertex.uv0.y * st.y + st.w;
            // Rows count from the top here, so w is flipped: 0.25 in a texture 64 high is (1 -
            // 0.25) * 64 = 48.
            t[k] = {u * texture.width(), (1 - w) * texture.height()};
            if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y) || !std::isfinite(t[k].x) ||
                !std::isfinite(t[k].y))
                return;
        }
        const double area = Cross(p[0], p[1], p[2]);
        // The affine map and Tint() both divide by this area.
        if (std::fabs(area) < 1e-9) return;

        // The box is held within the picture before it becomes whole pixels.
        auto pixel = [](double v, int limit) {
            // The clamp must precede the cast, since converting a double outside the range of int
            // is undefined.
            return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
        };
        // Floor and ceil take in partly touched pixels, and x1 and y1 are exclusive: x from 2.3 to
        // 5.1 gives 2 to 6, a tile 4 wide.
        const int x0 = pixel(std::floor(std::min({p[0].x, p[1].x, p[2].x})), width_);
        const int y0 = pixel(std::floor(std::min({p[0].y, p[1].y, p[2].y})), height_);
        const int x1 = pixel(std::ceil(std::max({p[0].x, p[1].x, p[2].x})), width_);
        const int y1 = pixel(std::ceil(std::max({p[0].y, p[1].y, p[2].y})), height_);
        if (x1 <= x0 || y1 <= y0) return;

        CairoSurface::Surface tile(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
        if (cairo_surface_status(tile.get()) != CAIRO_STATUS_SUCCESS) return;
        {
            // The inner scope ends this context before Tint() works on the pixels directly.
            CairoSurface::Context cr(cairo_create(tile.get()));
            // Lets the path and the pattern matrix use picture coordinates although the tile
            // starts at its own 0, 0.
            cairo_translate(cr.get(), -x0, -y0);
            // With hard edges, two triangles that share an edge do not both blend it partially,
            // which would show as a seam.
            cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
            cairo_move_to(cr.get(), p[0].x, p[0].y);
            cairo_line_to(cr.get(), p[1].x, p[1].y);
            cairo_line_to(cr.get(), p[2].x, p[2].y);
            cairo_close_path(cr.get());
            CairoSurface::Pattern pattern(cairo_pattern_create_for_surface(surface));
            cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
            // The affine map from picture pixels to texels that takes each corner to its own.
            const double dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y;
            const double dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
            const double tu1 = t[1].x - t[0].x, tv1 = t[1].y - t[0].y;
            const double tu2 = t[2].x - t[0].x, tv2 = t[2].y - t[0].y;
            // Equal to the area tested above, so not zero. Corners (0,0), (10,0), (0,10) with
            // texels (0,0), (5,0), (0,5) give xx = 5 * 10 / 100 = 0.5 and yy = 0.5, half a texel
            // per pixel.
            const double det = dx1 * dy2 - dx2 * dy1;
            cairo_matrix_t m;
            m.xx = (tu1 * dy2 - tu2 * dy1) / det;
            m.xy = (tu2 * dx1 - tu1 * dx2) / det;
            m.yx = (tv1 * dy2 - tv2 * dy1) / det;
            m.yy = (tv2 * dx1 - tv1 * dx2) / det;
            // The offsets pin corner 0 to its own texel; the linear part then carries the other
            // two to theirs.
            m.x0 = t[0].x - m.xx * p[0].x - m.xy * p[0].y;
            m.y0 = t[0].y - m.yx * p[0].x - m.yy * p[0].y;
            // Cairo refuses a pattern matrix that cannot be inverted, so a collapsed one is
            // replaced.
            if (std::fabs(m.xx * m.yy - m.xy * m.yx) < 1e-12) {
                // The texture coordinates span no area: the texel at their middle throughout.
                cairo_matrix_init_translate(&m, (t[0].x + t[1].x + t[2].x) / 3,
                                            (t[0].y + t[1].y + t[2].y) / 3);
                // A tiny scale rather than zero keeps the matrix invertible; across 8192 pixels it
                // moves by less than 0.01 texel.
                cairo_matrix_scale(&m, 1e-6, 1e-6);
            }
            cairo_pattern_set_matrix(pattern.get(), &m);
            cairo_set_source(cr.get(), pattern.get());
            cairo_fill(cr.get());
        }
        Tint(tile.get(), x0, y0, p, v, area, alpha);
        cairo_set_source_surface(cr_, tile.get(), x0, y0);
        cairo_paint(cr_);
    }

    // Multiplies each covered pixel by the vertex colours interpolated at its centre.
    static void Tint(cairo_surface_t* tile, int x0, int y0, const Point (&p)[3],
                     const std::array<const ui::UiVertex*, 3>& v, double area, float alpha) {
        // Cairo must finish pending drawing before its memory is touched, and is told of the
        // changes by the mark_dirty call at the end.
        cairo_surface_flush(tile);
        unsigned char* data = cairo_image_surface_get_data(tile);
        const int stride = cairo_image_surface_get_stride(tile);
        const int w = cairo_image_surface_get_width(tile), h = cairo_image_surface_get_height(tile);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                const uint32_t px = row[x];
                // A zero pixel is fully transparent, either outside the triangle or from a clear
                // texel, and tinting would leave it zero.
                if (px == 0) continue;
                const Point c{x0 + x + 0.5, y0 + y + 0.5};
                // The weight of a corner is the share of the triangle opposite it. Dividing by the
                // signed area makes the weights positive inside for either winding.
                double b[3] = {Cross(p[1], p[2], c) / area, Cross(p[2], p[0], c) / area,
                               Cross(p[0], p[1], c) / area};
                double sum = 0;
                // The centre of a covered pixel can fall slightly outside through rounding, so the
                // weights are clamped and later divided by their sum to total 1 again.
                for (double& k : b) sum += k = std::clamp(k, 0.0, 1.0);
                if (sum <= 0) continue;
                double rgba[4] = {0, 0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    const ByteColor& col = v[static_cast<size_t>(k)]->color;
                    rgba[0] += b[k] / sum * col.r;
                    rgba[1] += b[k] / sum * col.g;
                    rgba[2] += b[k] / sum * col.b;
                    rgba[3] += b[k] / sum * col.a;
                }
                const double a = rgba[3] / 255 * alpha;
                auto mul = [](uint32_t channel, double k) {
                    return static_cast<uint32_t>(std::lround(std::clamp(channel * k, 0.0, 255.0)));
                };
                // The pixels are premultiplied, so the colour channels take the alpha factor too.
                // Opaque white with vertex colour (255, 0, 0, 128) and alpha 1 has a = 128 / 255
                // and becomes alpha 128, red 128, green and blue 0.
                row[x] = mul(px >> 24, a) << 24 | mul(px >> 16 & 0xff, rgba[0] / 255 * a) << 16 |
                         mul(px >> 8 & 0xff, rgba[1] / 255 * a) << 8 |
                         mul(px & 0xff, rgba[2] / 255 * a);
            }
        }
        cairo_surface_mark_dirty(tile);
    }

    cairo_t* cr_;
    int width_, height_;
    ToDevice toDevice_;
    // Owns the surfaces whose bare pointers SurfaceOf() hands out, so entries must stay while
    // drawing goes on.
    std::map<const Texture*, CairoSurface::Surface> surfaces_;
};

}  // namespace

ByteColor CanvasPicture::At(const Vector2& canvasPoint) const {
    if (!pixels) return {};
    // With area.x at -50 and 2 pixels per unit, x = -49.2 gives floor(1.6), which is column 1.
    const double x = std::floor((canvasPoint.x - area.x) * pixelsPerUnit);
    const double y = std::floor((canvasPoint.y - area.y) * pixelsPerUnit);
    // Written as a negation so that NaN also counts as outside.
    if (!(x >= 0 && y >= 0 && x < pixels->width() && y < pixels->height())) return {};
    return pixels->GetPixel(static_cast<int>(x), static_cast<int>(y));
}

Result<CanvasPicture> CanvasPainter::Paint(SceneObject& canvasRoot, const Options& options) {
    VORN_MAIN_THREAD_ONLY("CanvasPainter::Paint");
    auto rect = canvasRoot.Get<ui::UiRect>();
    if (!rect)
        return Result<CanvasPicture>::Fail(kNoRectangle, canvasRoot.name() + " has no rectangle");
    const Rect area = rect->rect();
    // Part of a pixel counts as a whole one: 100.5 units at 1 pixel per unit give 101.
    const double w = std::ceil(area.width * options.pixelsPerUnit);
    const double h = std::ceil(area.height * options.pixelsPerUnit);
    // The negation rejects NaN as well, and the check must come before the casts to int.
    if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide))
        return Result<CanvasPicture>::Fail(kBadSize,
                                           canvasRoot.name() + ": a picture must measure 1 to " +
                                               std::to_string(kMaxSide) + " pixels a side");
    const int width = static_cast<int>(w), height = static_cast<int>(h);

    // DrawMesh() reads the meshes as they stand, so the update has to come before the walk.
    ui::Canvas::ForceUpdateCanvases();

    CairoSurface::Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS)
        return Result<CanvasPicture>::Fail(kDrawFailed, "no surface for the picture");
    CairoSurface::Context cr(cairo_create(target.get()));
    const Color& bg = options.background;
    cairo_set_source_rgba(cr.get(), bg.r, bg.g, bg.b, bg.a);
    cairo_paint(cr.get());

    Painter painter(cr.get(), width, height, {area, options.pixelsPerUnit});
    for (SceneObject* node : ui::CanvasSpace::InDrawOrder(canvasRoot)) {
        auto graphic = node->Get<ui::Graphic>();
        if (!graphic || !graphic->IsActive()) continue;
        const auto placement = ui::CanvasSpace::LocalToAncestor(*node, canvasRoot);
        if (!placement) continue;
        const float alpha = GroupAlpha(*node);
        // A Text is also found as a Graphic, so it is picked out here to be drawn with the picture
        // font instead of its mesh.
        if (auto* text = dynamic_cast<ui::Text*>(graphic.get()))
            painter.DrawText(*text, *placement, alpha);
        else
            painter.DrawMesh(*graphic, *placement, alpha);
    }
    // A Cairo context keeps its first error and ignores later drawing, so one check after the loop
    // covers it.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return Result<CanvasPicture>::Fail(
            kDrawFailed,
            std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    // Ends the context before the pixels are read. The painter still holds the bare pointer and
    // must not draw after this.
    cr.reset();
    return CanvasPicture{CairoSurface::ToTexture(target.get()), area, options.pixelsPerUnit};
}

Result<CanvasPicture> CanvasPainter::PaintToPng(SceneObject& canvasRoot, const std::string& path,
                                                const Options& options) {
    VORN_MAIN_THREAD_ONLY("CanvasPainter::PaintToPng");
    // A painting failure passes on with the code Paint() gave it; a failed write becomes
    // kDrawFailed and the picture is dropped.
    auto picture = Paint(canvasRoot, options);
    if (!picture) return picture;
    if (auto written = PngFile::Write(*picture->pixels, path); !written)
        return Result<CanvasPicture>::Fail(kDrawFailed, written.message());
    return picture;
}

}  // namespace vorn::engine
