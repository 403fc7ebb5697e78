#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

class Texture;

// A named material with named texture, vector and colour properties. Renderers and graphics
// hold materials by shared pointer; two materials are the same only when they are the same
// object, as with every engine object. Copying makes a new material with the same properties.
// The main texture is the texture property "_MainTex", drawn with the texture coordinates
// scaled by the x and y of the vector "_MainTex_ST" and offset by its z and w.
class Material {
public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kMainTexST = "_MainTex_ST";

    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(std::shared_ptr<Texture> texture) {
        SetTexture(kMainTex, std::move(texture));
    }

    // Nothing for a vector never set.
    std::optional<Vector4> GetVector(const std::string& property) const;
    void SetVector(const std::string& property, const Vector4& value);
    // (1, 1, 0, 0) until "_MainTex_ST" is set.
    Vector4 mainTextureScaleOffset() const;

    std::optional<Color> GetColor(const std::string& property) const;
    void SetColor(const std::string& property, const Color& value);

    bool HasProperty(const std::string& property) const;

private:
    std::string name_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, Color> colors_;
};

}  // namespace vorn::engine
