/*
 * Converts between world, screen and canvas coordinates, intersects rays and segments on the
 * horizontal plane, and wraps tagged text to a pixel width. The projections lean on the camera
 * passed in, and the guarded ones return false or a default value when a needed object is missing.
 * Text wrapping comes in two layers: the overload taking a Text gathers width and glyph advances
 * from the engine, then hands them to the overload that does the splitting and needs no engine
 * object.
 */
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRectMath.h"
#include "runtime/common/VornCommon.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {

// The viewport range includes its edges. The range test alone is not enough, because a point
// behind the camera can project into it too; the dot product with the forward vector rejects
// those.
bool VornCommon::IsInView(const Vector3& worldPos, const engine::Camera* c) {
    if (!c) return false;
    Vector3 vp = c->WorldToViewportPoint(worldPos);
    if (vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1) return false;
    Vector3 p = c->position(), f = c->forward();
    float dot = f.x * (worldPos.x - p.x) + f.y * (worldPos.y - p.y) + f.z * (worldPos.z - p.z);
    return dot > 0;
}

// The factor k is world units per pixel, as orthographicSize is half the view height. With size 5
// and 1000 pixels k is 0.01, so an offset of (100, -50) gives (-1, 0.5). The sign is flipped on
// both axes.
Vector2 VornCommon::ConvertPixelOffsetToWorldOffset(const Vector2& pixelVec,
                                                    const engine::Camera& cam) {
    if (cam.pixelHeight() <= 0) return {};
    float k = 2.0f * cam.orthographicSize() / static_cast<float>(cam.pixelHeight());
    return {-pixelVec.x * k, -pixelVec.y * k};
}

Vector3 VornCommon::ScreenPointToWorldXZPlane(const engine::Camera& camera,
                                              const Vector3& screenPosition, float y) {
    const engine::Ray ray = camera.ScreenPointToRay(screenPosition);
    const Vector3 o = ray.origin, d = ray.direction;
    if (d.y == 0) return {o.x, y, o.z};  // a ray parallel to the plane never meets it
    // Solves o.y + t * d.y = y. From height 10 with direction (1, -2, 0) down to y = 0, t is 5 and
    // x moves by 5. The direction need not have unit length.
    float t = (y - o.y) / d.y;
    return {o.x + t * d.x, y, o.z + t * d.z};
}

// Works in X and Z only, and the points found have y = 0. Radius2 is squared here, so it is the
// plain radius. A segment of zero length gives count 0.
VornCommon::Intersections VornCommon::LineInterCircle(const Vector3& ptStart, const Vector3& ptEnd,
                                                      const Vector3& ptCenter, double Radius2) {
    Intersections r;
    double dx = ptEnd.x - ptStart.x, dz = ptEnd.z - ptStart.z;
    double D = std::sqrt(dx * dx + dz * dz);
    if (D == 0) return r;
    double ux = dx / D, uz = dz / D;
    double ex = ptCenter.x - ptStart.x, ez = ptCenter.z - ptStart.z;
    // Distance along the segment to the point nearest the centre; q is then the squared half
    // chord. For (0,0,0) to (10,0,0), centre (5,0,3) and radius 5, a is 5, q is 25 - 34 + 25 = 16,
    // and the hits lie at 1 and 9.
    double a = ex * ux + ez * uz;
    double q = Radius2 * Radius2 - (ex * ex + ez * ez) + a * a;
    if (q < 0) return r;
    double f = std::sqrt(q);
    for (double t : {a - f, a + f}) {
        // The small tolerance keeps hits that rounding pushes just past an end. A tangent has f =
        // 0, so it yields the same point twice with count 2. If only the far hit lies on the
        // segment, it goes into ptInter1.
        if (t > -0.0001 && t - D < 0.0001) {
            Vector3 p{static_cast<float>(ptStart.x + ux * t), 0,
                      static_cast<float>(ptStart.z + uz * t)};
            (r.count == 0 ? r.ptInter1 : r.ptInter2) = p;
            ++r.count;
        }
    }
    return r;
}

void VornCommon::RectTransformSetWorldPositionWithScale(engine::ui::UiRect* trans,
                                                        const engine::Camera* cm,
                                                        const Vector2& scaler, const Vector3& pos,
                                                        float scale) {
    if (!trans || !cm) return;
    const Vector3 screen = cm->WorldToScreenPoint(pos);
    trans->SetAnchoredPosition({screen.x * scaler.x, screen.y * scaler.y});
    trans->SetLocalScale({scale, scale, scale});
}

// A failed conversion returns the default Vector2, which callers can't tell from a real result of
// that value.
Vector2 VornCommon::WorldToCanvasPoint(const engine::ui::Canvas* canvas,
                                       const Vector3& worldPosition, const engine::Camera* camera) {
    if (!canvas || !camera || !canvas->sceneObject()) return {};
    auto rect = canvas->sceneObject()->Get<engine::ui::UiRect>();
    if (!rect) return {};
    const Vector3 screen = camera->WorldToScreenPoint(worldPosition);
    auto local = engine::ui::UiRectMath::ScreenPointToLocalPointInRectangle(
        *rect, {screen.x, screen.y}, canvas->worldCamera().get());
    return local.value_or(Vector2{});
}

std::vector<std::string> VornCommon::SplitBattleLogText(const engine::ui::Text* text,
                                                        std::string_view value) {
    if (!text) return {};
    float width = 0;
    if (auto* go = text->sceneObject())
        if (auto rect = go->Get<engine::ui::UiRect>()) width = rect->rect().width;
    const auto& font = text->font();
    if (!font) return SplitBattleLogText(width, nullptr, value);
    std::u32string glyphs;
    for (size_t i = 0; i < value.size();) {
        char32_t cp = static_cast<unsigned char>(value[i]);
        size_t n = Utf8::Decode(value, i, cp);
        glyphs.push_back(cp);
        i += n == 0 ? 1 : n;
    }
    const int size = text->fontSize();
    const auto style = text->textStyle();
    // Requested before any lookup, with the same size and style that GetGlyphInfo uses below. A
    // glyph that still has no info counts as zero wide.
    font->RequestGlyphs(glyphs, size, style);
    return SplitBattleLogText(
        width,
        [&](char32_t cp) {
            auto info = font->GetGlyphInfo(cp, size, style);
            return info ? static_cast<float>(info->advance) : 0.0f;
        },
        value);
}

// Tags add no width and are never split. With advance 1 and width 3, "<b>abcde</b>" becomes
// "<b>abc</b>" and "<b>de</b>": the break closes the span on the first line and reopens it on the
// next. Without an advance function the sum stays 0, so text with a non-negative width remains one
// line. Empty input gives no lines.
std::vector<std::string> VornCommon::SplitBattleLogText(
    float width, const std::function<float(char32_t)>& advance, std::string_view value) {
    std::vector<std::string> lines;
    int lineWidth = static_cast<int>(width);
    float sum = 0;
    size_t start = 0;
    std::string openTag, carried;
    for (size_t i = 0; i < value.size();) {
        if (value[i] == '<') {
            size_t close = value.find('>', i);
            if (close != std::string_view::npos) {
                // Tags are taken in turn as opening and closing, whatever their names, so spans
                // must not be nested. A '<' without a later '>' is measured as ordinary text.
                if (openTag.empty())
                    openTag = std::string(value.substr(i, close - i + 1));
                else
                    openTag.clear();  // the span closes here
                i = close + 1;
                continue;
            }
        }
        char32_t cp = static_cast<unsigned char>(value[i]);
        size_t n = Utf8::Decode(value, i, cp);
        // A decode length of zero still moves on by one byte, otherwise the loop would not end.
        if (n == 0) n = 1;
        float adv = advance ? advance(cp) : 0;
        sum += adv;
        if (sum > static_cast<float>(lineWidth)) {
            std::string line = carried + std::string(value.substr(start, i - start));
            if (!openTag.empty()) {
                // The next tag after the break is taken as the one that closes the open span, and
                // is copied without being consumed.
                size_t lt = value.find('<', i);
                size_t gt = lt == std::string_view::npos ? lt : value.find('>', lt);
                if (gt != std::string_view::npos)
                    line += std::string(value.substr(lt, gt - lt + 1));
                carried = openTag;
            } else {
                carried.clear();
            }
            lines.push_back(std::move(line));
            // The glyph that overflowed starts the new line, so its width is already counted
            // there.
            sum = adv;
            start = i;
        }
        i += n;
    }
    if (start < value.size()) lines.push_back(carried + std::string(value.substr(start)));
    return lines;
}

}  // namespace vorn::runtime
