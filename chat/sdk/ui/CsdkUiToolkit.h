#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {
class CanvasGroup;
class Sprite;
}  // namespace vorn::engine::ui

namespace vorn::chat {

// What the chat UI bases offer their panels: child lookup by name and by path, components of
// children, object templates, canvas-group visibility and sprites. Every miss answers null and
// writes one engine-console line; nothing is raised. Main thread only (scene objects).
class CsdkUiToolkit {
public:
    // How a path lookup that had to search says which full path it found.
    enum class FullPathNotice { SameLine, OwnLine };

    // The child of that name under own's source of that name, or under own itself when the
    // source name is empty; found by name search through the descendants.
    static engine::SceneObject* GetChild(engine::SceneObject* own, std::string_view childName,
                                         std::string_view sourceName);

    // The object at a "/"-separated path below root. A path that begins with root's name and
    // "/" is read without it. The engine's direct lookup comes first; when it misses, the path
    // is walked one name at a time (fuzzy: each name searched among all descendants, else
    // only among direct children), and a hit is reported with the full path it has, so that
    // callers can pass that instead. Misses are reported naming own, the panel that asked.
    static engine::SceneObject* GetChildByPath(const engine::SceneObject* own,
                                               engine::SceneObject* root, std::string path,
                                               bool fuzzy, FullPathNotice notice);

    // The component T of the child at the path; a path that finds no child is reported, a
    // child without a T answers null silently.
    template <class T>
    static std::shared_ptr<T> GetChildComponent(const engine::SceneObject* own,
                                                engine::SceneObject* root, const std::string& path,
                                                bool fuzzy, FullPathNotice notice) {
        auto* child = GetChildByPath(own, root, path, fuzzy, notice);
        if (!child) {
            engine::Debug::LogWarning("can not get Child Component by path " + path);
            return nullptr;
        }
        return child->Get<T>();
    }

    // A new copy of the built-in object template at the path under parent (a root object when
    // null). With worldPositionStays the copy keeps the world position and rotation it was
    // built with, otherwise its local ones are read under parent.
    static std::shared_ptr<engine::SceneObject> AddTemplateAtSceneObject(
        engine::SceneObject* parent, const std::string& templatePath, bool worldPositionStays);

    static void ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup);
    static void HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup);

    // The built-in sprite at the path; null when there is none of that type.
    static std::shared_ptr<engine::ui::Sprite> LoadSpriteByPath(const std::string& path);
};

}  // namespace vorn::chat
