#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/Graphic.h"

namespace vorn::ui {

// A radar (spider) chart: a fan around the centre through one point per side, at the angles
// of a RegularPolygon, point k at radius (minPercent + (1 - minPercent) * percent k) times half
// the smaller side of the size delta, so a percentage of 0 still shows a small spoke. A
// percentage missing from the list counts as 0. Every vertex has the graphic's colour and
// texture coordinates (0, 1). Never takes pointer hits. Main thread only.
class Cobweb : public engine::ui::ClippedGraphic {
public:
    uint32_t side() const { return side_; }
    // Marks the vertices dirty.
    void SetSide(uint32_t side);
    float minPercent() const { return minPercent_; }
    void SetMinPercent(float percent);
    const std::vector<float>& percents() const { return percents_; }
    void SetPercents(std::vector<float> percents);
    // Stores the value when the index is inside the list and marks the vertices dirty;
    // other indexes are ignored.
    void SetPercent(int index, float percent);
    // The stored value, or 0 for an index outside the list.
    float GetPercent(int index) const;
    // Does nothing.
    void ChangeSideCount() {}

    bool IsRaycastLocationValid(const engine::Vector2& localPoint) const override;

protected:
    void OnBuildMesh(engine::ui::MeshBuilder& vh) override;

private:
    uint32_t side_ = 3;
    float minPercent_ = 0.01f;
    std::vector<float> percents_;
};

}  // namespace vorn::ui
