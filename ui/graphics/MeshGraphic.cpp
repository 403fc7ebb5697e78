/*
 * Feeds a mesh asset's vertices and triangles to the UI mesh builder and picks the texture they
 * are drawn with. The setters compare pointers, so a mesh edited in place goes unnoticed, and they
 * mark only what they affect: the vertices or the material. OnBuildMesh later reads the stored
 * mesh with the current size and colour.
 */
#include "ui/graphics/MeshGraphic.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

using engine::ByteColor;

void MeshGraphic::SetMesh(std::shared_ptr<engine::Mesh> mesh) {
    VORN_MAIN_THREAD_ONLY("MeshGraphic::SetMesh");
    if (mesh == mesh_) return;
    mesh_ = std::move(mesh);
    SetVerticesDirty();
}

std::shared_ptr<engine::Texture> MeshGraphic::texture() const {
    VORN_MAIN_THREAD_ONLY("MeshGraphic::texture");
    if (texture_) return texture_;
    if (auto m = material(); m && m->mainTexture()) return m->mainTexture();
    return engine::Texture::whiteTexture();
}

void MeshGraphic::SetTexture(std::shared_ptr<engine::Texture> texture) {
    VORN_MAIN_THREAD_ONLY("MeshGraphic::SetTexture");
    if (texture == texture_) return;
    texture_ = std::move(texture);
    SetMaterialDirty();
}

bool MeshGraphic::IsRaycastLocationValid(const engine::Vector2& /*localPoint*/) const {
    return false;
}

void MeshGraphic::OnBuildMesh(engine::ui::MeshBuilder& vh) {
    if (!mesh_) return;
    vh.Clear();
    auto* rt = uiRect();
    const engine::Vector2 size = rt ? rt->sizeDelta() : engine::Vector2{};
    const engine::Color c = color();
    const ByteColor plain = ByteColor::FromColor(c);
    for (size_t i = 0; i < mesh_->vertices.size(); ++i) {
        const engine::Vector3& p = mesh_->vertices[i];
        ByteColor colour = plain;
        // The colour list may be shorter than the vertex list. A mesh channel of 128 under a
        // graphic channel of 0.5 gives about 0.25.
        if (i < mesh_->colors32.size()) {
            const ByteColor m = mesh_->colors32[i];
            colour = ByteColor::FromColor(
                {m.r / 255.0f * c.r, m.g / 255.0f * c.g, m.b / 255.0f * c.b, m.a / 255.0f * c.a});
        }
        const engine::Vector2 uv = i < mesh_->uv.size() ? mesh_->uv[i] : engine::Vector2{};
        vh.AddVert({p.x * size.x, p.y * size.y, 0}, colour, {uv.x, uv.y, 0, 0});
    }
    const auto& t = mesh_->triangles;
    // Vertices went into a cleared builder in mesh order, so the mesh's own indices still fit. The
    // i + 2 test skips one or two leftover indices and cannot wrap on an empty list.
    for (size_t i = 0; i + 2 < t.size(); i += 3) vh.AddTriangle(t[i], t[i + 1], t[i + 2]);
}

}  // namespace vorn::ui
