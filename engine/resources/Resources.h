#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace vorn::engine {

class Texture;

// Assets built into the application, by name.
// Texts ("Configs/VornUProject", settings assets): a text set here wins; otherwise
// <dataPath>/Resources/<name>.json, .txt or .bytes is read.
// Objects (sprites, meshes, materials, textures...): those set here, by name and type; a
// texture not set is read from <dataPath>/Resources/<name>.png.
// A name that is absolute or climbs out of the folder ("..") reads no file. Any thread; the
// objects themselves are main-thread only, as every engine object.
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& name);
    static void SetText(const std::string& name, const std::string& text);
    static void Remove(const std::string& name);
    // Forgets the texts and objects set here.
    static void Clear();

    template <class T>
    static void SetObject(const std::string& name, std::shared_ptr<T> object) {
        SetObject(typeid(T), name, std::static_pointer_cast<void>(std::move(object)));
    }
    // Null when nothing of that type and name was set.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(LoadObject(typeid(T), name));
    }
    // A texture set here, else the PNG file; null when neither is there or the file is not a
    // PNG (an engine built without its UI pictures reads no files).
    static std::shared_ptr<Texture> LoadTexture(const std::string& name);

private:
    static void SetObject(std::type_index type, const std::string& name,
                          std::shared_ptr<void> object);
    static std::shared_ptr<void> LoadObject(std::type_index type, const std::string& name);
};

}  // namespace vorn::engine
