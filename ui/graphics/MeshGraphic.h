#pragma once

#include <memory>

#include "engine/core/Mesh.h"
#include "engine/core/Texture.h"
#include "engine/ui/Graphic.h"

namespace vorn::ui {

// Draws a mesh asset scaled to its rectangle: each mesh vertex (x, y) lands at (x times the
// size delta's width, y times its height), coloured by the mesh's colour times the graphic's
// colour (or the graphic's colour alone), with the mesh's first texture coordinates. Without a
// mesh it draws nothing. Never takes pointer hits. Main thread only.
class MeshGraphic : public engine::ui::ClippedGraphic {
public:
    const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
    // A different mesh marks the vertices dirty.
    void SetMesh(std::shared_ptr<engine::Mesh> mesh);
    // The texture set, else the material's main texture, else the white texture.
    std::shared_ptr<engine::Texture> texture() const;
    // A different texture marks the material dirty.
    void SetTexture(std::shared_ptr<engine::Texture> texture);
    std::shared_ptr<engine::Texture> mainTexture() const override { return texture(); }

    bool IsRaycastLocationValid(const engine::Vector2& localPoint) const override;

protected:
    void OnBuildMesh(engine::ui::MeshBuilder& vh) override;

private:
    std::shared_ptr<engine::Mesh> mesh_;
    std::shared_ptr<engine::Texture> texture_;
};

}  // namespace vorn::ui
