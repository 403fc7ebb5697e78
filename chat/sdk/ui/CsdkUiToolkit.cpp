/*
 * Looks up scene objects by name or by path, copies object templates into the scene, switches
 * canvas groups and loads sprites. There is no shared state, so the calls need no order among
 * themselves; each public method first checks that it runs on the main thread. A path lookup tries
 * the direct lookup, then walks the path name by name, and a hit found by walking still writes a
 * warning. Problems are logged here and come back as null, so callers test the result instead of
 * catching.
 */
#include "chat/sdk/ui/CsdkUiToolkit.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Sprite.h"
#include "runtime/scene/VornSceneObjectUtil.h"

namespace vorn::chat {

using engine::Debug;
using engine::SceneObject;
using runtime::VornSceneObjectUtil;

SceneObject* CsdkUiToolkit::GetChild(SceneObject* own, std::string_view childName,
                                     std::string_view sourceName) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::GetChild");
    SceneObject* under = own;
    // The two searches are chained: the source's object becomes the place where childName is
    // looked for, which tells apart children of the same name under different sources.
    if (!sourceName.empty()) under = VornSceneObjectUtil::FindObjInChild(own, sourceName);
    return VornSceneObjectUtil::FindObjInChild(under, childName);
}

SceneObject* CsdkUiToolkit::GetChildByPath(const SceneObject* own, SceneObject* root,
                                           std::string path, bool fuzzy, FullPathNotice notice) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::GetChildByPath");
    if (!root) {
        Debug::LogError("Null root node");
        return nullptr;
    }
    // The slash belongs to the prefix: below a root "Panel", "Panel/Top/Icon" becomes "Top/Icon",
    // while "PanelB/Icon" and a bare "Panel" stay as they are. The prefix is taken off once.
    const std::string rootPrefix = root->name() + "/";
    if (path.starts_with(rootPrefix)) path.erase(0, rootPrefix.size());
    if (auto* direct = root->FindChild(path)) return direct;

    SceneObject* node = root;
    // For "Top/Icon" the first round has slash 3 and piece "Top", the second begins at 4, finds no
    // slash, takes "Icon" and breaks. The test on node ends the walk at the first name that is
    // missing, so no lookup runs on null.
    for (size_t begin = 0; node;) {
        const size_t slash = path.find('/', begin);
        const std::string_view piece = std::string_view(path).substr(
            begin, slash == std::string::npos ? slash : slash - begin);
        node = fuzzy ? VornSceneObjectUtil::FindObjInChild(node, piece) : node->FindChild(piece);
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    if (!node) {
        // The path printed is the one already cut by the prefix step, and a null own is printed as
        // an empty name.
        Debug::LogError("can not found: root = " + (own ? own->name() : std::string()) +
                        ", path = " + path);
        return nullptr;
    }
    const char* separator = notice == FullPathNotice::OwnLine ? "\nfullPath = " : ", fullPath = ";
    Debug::LogWarning("Please Use FullPath to GetChildByPath: root = " + root->name() +
                      ", path = " + path + separator +
                      VornSceneObjectUtil::GetHierarchyPath(node, root));
    return node;
}

std::shared_ptr<SceneObject> CsdkUiToolkit::AddTemplateAtSceneObject(
    SceneObject* parent, const std::string& templatePath, bool worldPositionStays) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::AddTemplateAtSceneObject");
    // The built-in object templates are the engine's registered ones, by path.
    auto* engine = engine::Engine::Current();
    if (!engine || !engine->HasTemplate(templatePath)) {
        Debug::LogError("can not AddTemplateAtSceneObject, no template at path: " + templatePath);
        return nullptr;
    }
    auto copy = engine->CreateFromTemplate(templatePath);
    if (!copy) return nullptr;  // the engine reported why
    // A null transform stands for two cases, world placement not wanted and a copy without a
    // Transform; both are simply parented.
    auto transform = worldPositionStays ? copy->Get<engine::Transform>() : nullptr;
    if (!transform) {
        copy->SetParent(parent);  // keeps its local placement
        return copy;
    }
    // World placement has to be read before SetParent, which keeps the local values and so moves
    // the copy. Built at x = 5 and put under an unrotated, unscaled parent at x = 10, it would
    // land at 15; writing the saved 5 back afterwards undoes that.
    const engine::Vector3 position = transform->position();
    const engine::Quaternion rotation = transform->rotation();
    copy->SetParent(parent);
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    return copy;
}

namespace {

// Shown: opaque and taking input; hidden: transparent and letting input through.
void SetCanvasGroupShown(engine::ui::CanvasGroup* canvasGroup, bool shown) {
    if (!canvasGroup) {
        Debug::LogError("canvasGroup is null");
        return;
    }
    canvasGroup->SetAlpha(shown ? 1 : 0);
    canvasGroup->SetInteractable(shown);
    canvasGroup->SetBlocksRaycasts(shown);
}

}  // namespace

void CsdkUiToolkit::ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::ShowCanvasGroup");
    SetCanvasGroupShown(canvasGroup, true);
}

void CsdkUiToolkit::HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::HideCanvasGroup");
    SetCanvasGroupShown(canvasGroup, false);
}

std::shared_ptr<engine::ui::Sprite> CsdkUiToolkit::LoadSpriteByPath(const std::string& path) {
    VORN_MAIN_THREAD_ONLY("CsdkUiToolkit::LoadSpriteByPath");
    // Any exception from the load ends here, with its description in the log line next to the
    // path.
    try {
        return engine::Resources::Load<engine::ui::Sprite>(path);
    } catch (...) {
        Debug::LogError("can not LoadSpriteByPath: " + path + " " +
                        Debug::Describe(std::current_exception()));
        return nullptr;
    }
}

}  // namespace vorn::chat
