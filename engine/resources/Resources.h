#pragma once

#include <optional>
#include <string>

namespace vorn::engine {

// Text assets built into the application ("Configs/VornUProject", settings assets), by name.
// A text set here wins; otherwise <dataPath>/Resources/<name>.json, .txt or .bytes is read.
// Any thread.
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& name);
    static void SetText(const std::string& name, const std::string& text);
    static void Remove(const std::string& name);
    static void Clear();
};

}  // namespace vorn::engine
