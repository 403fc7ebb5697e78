#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Material.h"

namespace vorn::engine {

// Draws its object with a list of material slots (a slot may be empty). Main thread only.
class Renderer : public Component {
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
        materials_ = std::move(materials);
    }
    // The first slot's material; null when there is no slot or it is empty.
    std::shared_ptr<Material> sharedMaterial() const;
    // Puts the material in the first slot (making one when there is none): the renderer's own
    // material from now on.
    void SetMaterial(std::shared_ptr<Material> material);

    // Whether some camera sees it. The stand-in culls nothing itself, so whoever draws the
    // scene says so; a change calls OnBecameVisible or OnBecameInvisible on the live
    // components of its object that are VisibilityListeners (a failure is logged). Starts not
    // visible, as before its first drawn frame.
    bool isVisible() const { return visible_; }
    void SetVisible(bool visible);

private:
    bool visible_ = false;
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace vorn::engine
