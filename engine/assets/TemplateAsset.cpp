/*
 * Makes a scene object from a template named by an asset's text: the asset is loaded, its text
 * trimmed to a name, and the current engine builds the object under the given parent.
 */
#include "engine/assets/TemplateAsset.h"

#include "engine/assets/ResourcePackage.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::assets {

TemplateAsset::Instance TemplateAsset::CreateInstance(ResourcePackage& package,
                                                      const std::string& location,
                                                      SceneObject* parent) {
    VORN_MAIN_THREAD_ONLY("TemplateAsset::CreateInstance");
    Instance instance;
    instance.handle = package.LoadAssetSync(location);
    if (!instance.handle->IsValid()) return instance;
    std::string name = instance.handle->GetRawFileText();
    const auto blank = " \t\r\n";
    const size_t first = name.find_first_not_of(blank);
    // For the text "  door\r\n" first is 2 and the last kept index is 5, so four characters are
    // taken. Text that is all blank gives npos, which substr would answer with an exception.
    name = first == std::string::npos
               ? std::string()
               : name.substr(first, name.find_last_not_of(blank) - first + 1);
    if (name.empty()) name = location;
    auto* engine = Engine::Current();
    if (!engine) {
        Debug::LogError("Template " + name + " of " + location + ": no engine");
        return instance;
    }
    instance.object = engine->CreateFromTemplate(name, parent);
    return instance;
}

}  // namespace vorn::engine::assets
