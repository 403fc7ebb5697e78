/*
 * Finds scene objects by path and applies changes to whole subtrees: destroying children, setting
 * layers, swapping materials and starting animations. Every public method opens with the
 * main-thread check, and the recursive helpers in the unnamed namespaces rely on their callers
 * having done it. The walks skip destroyed objects, but they differ in whether they include the
 * root and whether they enter inactive branches. Lookup by path tries the exact route first and
 * turns to the segment-by-segment search only when that fails.
 */
#include <vector>

#include "engine/core/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerSet.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/Renderer.h"
#include "engine/core/SceneObject.h"
#include "runtime/common/VornCommon.h"
#include "runtime/scene/VornSceneObjectUtil.h"
#include "runtime/text/VornStringUtil.h"

namespace vorn::runtime {

// Each segment must name a direct child of the object found before it. Among children of the same
// name the first live one wins, with no return to a later one if the rest of the path fails under
// it. An empty path gives null, not root.
engine::SceneObject* VornCommon::FindDirect(engine::SceneObject* root, std::string_view path) {
    VORN_MAIN_THREAD_ONLY("VornCommon::FindDirect");
    if (!root || path.empty()) return nullptr;
    engine::SceneObject* node = root;
    for (auto segment : VornStringUtil::Split(path, '/')) {
        engine::SceneObject* next = nullptr;
        for (auto* child : node->children())
            if (!child->IsDestroyed() && child->name() == segment) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

engine::SceneObject* VornCommon::FindTransformInChild(engine::SceneObject* root,
                                                      std::string_view name) {
    VORN_MAIN_THREAD_ONLY("VornCommon::FindTransformInChild");
    return VornSceneObjectUtil::FindTransformInChild(root, name);
}

// With fuzzy set, each segment is looked up by FindTransformInChild, starting from the previous
// hit. Only that one hit is followed, so the search fails if the next segment is not found from
// it. Both a null root and a failed search are logged, so this is not suited to probing for
// optional objects.
engine::SceneObject* VornCommon::FindChildByPath(engine::SceneObject* root, std::string_view path,
                                                 bool fuzzy) {
    VORN_MAIN_THREAD_ONLY("VornCommon::FindChildByPath");
    if (!root) {
        engine::Debug::LogError("Null root node");
        return nullptr;
    }
    if (auto* hit = FindDirect(root, path)) return hit;
    engine::SceneObject* node = root;
    for (auto segment : VornStringUtil::Split(path, '/')) {
        node = fuzzy ? FindTransformInChild(node, segment) : FindDirect(node, segment);
        if (!node) break;
    }
    if (node) return node;
    engine::Debug::LogError("FindChildByPath " + root->name() + " Error path -> " +
                            std::string(path) + "\n");
    return nullptr;
}

std::string VornCommon::GetHierarchyPath(engine::SceneObject* obj, engine::SceneObject* top) {
    VORN_MAIN_THREAD_ONLY("VornCommon::GetHierarchyPath");
    return VornSceneObjectUtil::GetHierarchyPath(obj, top);
}

std::string VornCommon::GetSceneObjectHierarchyPath(engine::SceneObject* go) {
    VORN_MAIN_THREAD_ONLY("VornCommon::GetSceneObjectHierarchyPath");
    return GetHierarchyPath(go, nullptr);
}

void VornCommon::DestroyChildren(engine::SceneObject* go) {
    VORN_MAIN_THREAD_ONLY("VornCommon::DestroyChildren");
    auto* engine = engine::Engine::Current();
    if (!go || !engine) return;
    // Walks a copy of the child list, so the loop stays valid even if Destroy alters the original.
    for (auto* child : std::vector<engine::SceneObject*>(go->children())) engine->Destroy(child);
}

// Covers obj and its live descendants, inactive ones included, unlike the recursive SetLayer.
void VornCommon::TraverseSetLayer(engine::SceneObject* obj, int layer) {
    VORN_MAIN_THREAD_ONLY("VornCommon::TraverseSetLayer");
    if (!obj || obj->IsDestroyed()) return;
    if (!obj->SetLayer(layer)) return;  // reported once; every descendant would refuse it too
    for (auto* child : obj->children()) TraverseSetLayer(child, layer);
}

namespace {

// Leaves node itself to the caller. Checking each child's own flag is enough, because SetLayer
// starts here only from an object active in the tree and inactive children are not entered.
void SetActiveDescendantsLayer(engine::SceneObject* node, int layer) {
    for (auto* child : node->children()) {
        if (child->IsDestroyed() || !child->activated())
            continue;  // nothing below is active either
        child->SetLayer(layer);
        SetActiveDescendantsLayer(child, layer);
    }
}

// Pre-order walk of the descendants of root, root itself left out.
template <class F>
void ForEachDescendant(engine::SceneObject* root, F&& f) {
    for (auto* child : root->children()) {
        // Skipping a destroyed child skips its whole subtree too.
        if (child->IsDestroyed()) continue;
        f(*child);
        ForEachDescendant(child, f);
    }
}

// Searches depth first with node itself first, so an Animator on a parent wins over one below it.
// An inactive object ends the search of its branch.
std::shared_ptr<engine::Animator> AnimatorInChildren(engine::SceneObject* node) {
    if (node->IsDestroyed() || !node->activatedInTree()) return nullptr;
    if (auto a = node->Get<engine::Animator>()) return a;
    for (auto* child : node->children())
        if (auto a = AnimatorInChildren(child)) return a;
    return nullptr;
}

}  // namespace

// An unknown layer name is logged and changes nothing. The object itself gets the layer even when
// inactive, but its descendants are then left alone despite recursive.
void VornCommon::SetLayer(engine::SceneObject* obj, std::string_view layer, bool recursive) {
    VORN_MAIN_THREAD_ONLY("VornCommon::SetLayer");
    if (!obj || obj->IsDestroyed()) return;
    const int number = engine::LayerSet::NameToLayer(layer);
    if (number < 0) {
        engine::Debug::LogError("SetLayer " + obj->name() + ": no layer named " +
                                std::string(layer));
        return;
    }
    obj->SetLayer(number);
    if (recursive && obj->activatedInTree()) SetActiveDescendantsLayer(obj, number);
}

void VornCommon::ReplaceMaterial(engine::SceneObject* trans,
                                 const std::shared_ptr<engine::Material>& org,
                                 const std::shared_ptr<engine::Material>& newMat) {
    VORN_MAIN_THREAD_ONLY("VornCommon::ReplaceMaterial");
    if (!trans) return;
    ForEachDescendant(trans, [&](engine::SceneObject& node) {
        auto r = node.Get<engine::Renderer>();
        if (!r) return;
        auto shared = r->sharedMaterial();
        // Compares the material pointer, not its contents, so an equal copy of org is not
        // replaced. Renderers without a material are skipped, which means a null org matches
        // nothing. A renderer on trans itself is not touched.
        if (shared && shared == org) r->SetMaterial(newMat);
    });
}

// Replaces whatever material a descendant's renderer has, but leaves renderers that have none
// without one.
void VornCommon::ReplaceMaterial(engine::SceneObject* trans,
                                 const std::shared_ptr<engine::Material>& newMat) {
    VORN_MAIN_THREAD_ONLY("VornCommon::ReplaceMaterial");
    if (!trans) return;
    ForEachDescendant(trans, [&](engine::SceneObject& node) {
        auto r = node.Get<engine::Renderer>();
        if (r && r->sharedMaterial()) r->SetMaterial(newMat);
    });
}

// True means that an active Animator was found and told to play; it does not confirm that aniName
// exists there.
bool VornCommon::TryPlaySceneObjectAni(engine::SceneObject* ob, std::string_view aniName) {
    VORN_MAIN_THREAD_ONLY("VornCommon::TryPlaySceneObjectAni");
    if (!ob) return false;
    auto animator = AnimatorInChildren(ob);
    if (!animator) return false;
    animator->Play(aniName);
    return true;
}

}  // namespace vorn::runtime
