#include "engine/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {
vorn::Mutex g_mutex;
std::map<std::string, std::string> g_texts GUARDED_BY(g_mutex);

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
        if (auto it = g_texts.find(name); it != g_texts.end()) return it->second;
    }
    if (!SafeName(name)) return std::nullopt;
    auto base = std::filesystem::path(Application::dataPath()) / "Resources";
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

void Resources::Remove(const std::string& name) {
    vorn::MutexLock lock(g_mutex);
    g_texts.erase(name);
}

void Resources::Clear() {
    vorn::MutexLock lock(g_mutex);
    g_texts.clear();
}

}  // namespace vorn::engine
