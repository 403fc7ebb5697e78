/*
 * Draws the chart as a fan: vertex 0 is the centre, vertices 1 to n are the outer points, and each
 * triangle joins the centre to two neighbours. The setters store values and mark the vertices
 * dirty; OnBuildMesh reads them when the mesh is built. The side count and the percentage list are
 * independent, so spare entries are kept but not drawn.
 */
#include "ui/graphics/Cobweb.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/ui/UiRect.h"
#include "ui/graphics/RegularPolygon.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::MeshBuilder;

void Cobweb::SetSide(uint32_t side) {
    VORN_MAIN_THREAD_ONLY("Cobweb::SetSide");
    side_ = side;
    SetVerticesDirty();
}

void Cobweb::SetMinPercent(float percent) {
    VORN_MAIN_THREAD_ONLY("Cobweb::SetMinPercent");
    minPercent_ = percent;
    SetVerticesDirty();
}

void Cobweb::SetPercents(std::vector<float> percents) {
    VORN_MAIN_THREAD_ONLY("Cobweb::SetPercents");
    percents_ = std::move(percents);
    SetVerticesDirty();
}

void Cobweb::SetPercent(int index, float percent) {
    VORN_MAIN_THREAD_ONLY("Cobweb::SetPercent");
    if (index < 0 || index >= static_cast<int>(percents_.size())) return;
    percents_[static_cast<size_t>(index)] = percent;
    SetVerticesDirty();
}

float Cobweb::GetPercent(int index) const {
    VORN_MAIN_THREAD_ONLY("Cobweb::GetPercent");
    if (index < 0 || index >= static_cast<int>(percents_.size())) return 0;
    return percents_[static_cast<size_t>(index)];
}

bool Cobweb::IsRaycastLocationValid(const Vector2& /*localPoint*/) const {
    return false;
}

void Cobweb::OnBuildMesh(MeshBuilder& vh) {
    const engine::ByteColor c = engine::ByteColor::FromColor(color());
    vh.Clear();
    const uint32_t n = side_;
    // One centre plus n points; the 64-bit sum cannot wrap at the largest side count. The mesh is
    // already cleared, so returning leaves it empty.
    if (1ull + n > static_cast<uint64_t>(MeshBuilder::kMaxVertices)) {
        engine::Debug::LogError("Cobweb: " + std::to_string(n) +
                                " sides exceed one mesh; nothing is drawn");
        return;
    }
    auto* rt = uiRect();
    const Vector2 size = rt ? rt->sizeDelta() : Vector2{};
    const float radius = std::min(size.x, size.y) / 2;
    const engine::Vector4 uv{0, 1, 0, 0};
    vh.AddVert({0, 0, 0}, c, uv);
    for (uint32_t k = 0; k < n; ++k) {
        const float percent = GetPercent(static_cast<int>(k));
        // With minPercent 0.01, a percentage of 0.5 and a radius of 100 the point lies at 50.5.
        // Percentages are not clamped, so 2 goes past the radius.
        const Vector2 p =
            RegularPolygon::PointAt(k, n, (minPercent_ + (1 - minPercent_) * percent) * radius);
        vh.AddVert({p.x, p.y, 0}, c, uv);
    }
    for (uint32_t k = 1; k <= n; ++k) {
        // Three sides give (0, 2, 1), (0, 3, 2) and (0, 1, 3): the last point joins back to vertex
        // 1, as 0 is the centre.
        const int next = k == n ? 1 : static_cast<int>(k) + 1;
        vh.AddTriangle(0, next, static_cast<int>(k));
    }
}

}  // namespace vorn::ui
