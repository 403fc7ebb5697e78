/*
 * Looks assets up by name, first among those registered in memory, then, for texts and textures,
 * in files under the data folder. Two maps share one mutex, which is held for map access but not
 * while files are read.
 */
#include "engine/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Texture.h"
#include "engine/core/ThreadSafety.h"
#if VORN_UI_PICTURES
#include "engine/render/PngFile.h"
#endif

namespace vorn::engine {
namespace {
vorn::Mutex g_mutex;
std::map<std::string, std::string> g_texts GUARDED_BY(g_mutex);
// The type is part of the key, so objects of different types can share a name and Load() casts
// back to the type that was stored.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> g_objects
    GUARDED_BY(g_mutex);

// Compares whole path parts: "a/../b" is refused, while "a..b" passes.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}
}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& name) {
    {
        vorn::MutexLock lock(g_mutex);
        // Copies the text while the lock is held, as another thread may replace it afterwards.
        if (auto it = g_texts.find(name); it != g_texts.end()) return it->second;
    }
    if (!SafeName(name)) return std::nullopt;
    auto base = std::filesystem::path(Application::dataPath()) / "Resources";
    // The first extension that opens wins, so a .json file hides a .txt of the same name.
    for (const char* ext : {".json", ".txt", ".bytes"}) {
        std::ifstream in(base / (name + ext), std::ios::binary);
        if (!in) continue;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    return std::nullopt;
}

void Resources::SetText(const std::string& name, const std::string& text) {
    vorn::MutexLock lock(g_mutex);
    g_texts[name] = text;
}

// Erases only a set text; a file of that name becomes visible again, and objects stay.
void Resources::Remove(const std::string& name) {
    vorn::MutexLock lock(g_mutex);
    g_texts.erase(name);
}

void Resources::Clear() {
    vorn::MutexLock lock(g_mutex);
    g_texts.clear();
    g_objects.clear();
}

void Resources::SetObject(std::type_index type, const std::string& name,
                          std::shared_ptr<void> object) {
    vorn::MutexLock lock(g_mutex);
    g_objects[{type, name}] = std::move(object);
}

std::shared_ptr<void> Resources::LoadObject(std::type_index type, const std::string& name) {
    vorn::MutexLock lock(g_mutex);
    auto it = g_objects.find({type, name});
    return it == g_objects.end() ? nullptr : it->second;
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& name) {
    if (auto set = Load<Texture>(name)) return set;
#if VORN_UI_PICTURES
    if (!SafeName(name)) return nullptr;
    const auto path =
        std::filesystem::path(Application::dataPath()) / "Resources" / (name + ".png");
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto read = PngFile::Read(path.string());
    return read ? *read : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace vorn::engine
