/*
 * Stores properties in three separate maps by kind, so one name may hold a texture, a vector and a
 * colour at once. Setters add or overwrite, and lookups never create an entry.
 */
#include "engine/core/Material.h"

namespace vorn::engine {

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

// A null texture is stored like any other: GetTexture then answers null as for a missing entry,
// but HasProperty answers true.
void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    textures_[property] = std::move(texture);
}

std::optional<Vector4> Material::GetVector(const std::string& property) const {
    auto it = vectors_.find(property);
    if (it == vectors_.end()) return std::nullopt;
    return it->second;
}

void Material::SetVector(const std::string& property, const Vector4& value) {
    vectors_[property] = value;
}

Vector4 Material::mainTextureScaleOffset() const {
    // Scale 1 and offset 0 leave coordinates unchanged: 0.25 * 1 + 0 is 0.25.
    return GetVector(kMainTexST).value_or(Vector4{1, 1, 0, 0});
}

std::optional<Color> Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

void Material::SetColor(const std::string& property, const Color& value) {
    colors_[property] = value;
}

bool Material::HasProperty(const std::string& property) const {
    return textures_.contains(property) || vectors_.contains(property) ||
           colors_.contains(property);
}

}  // namespace vorn::engine
