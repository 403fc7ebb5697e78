#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace vorn::engine::ui {

enum class TextStyle { Normal, Bold, Italic, BoldAndItalic };

struct GlyphInfo {
    char32_t index = 0;
    int size = 0;
    TextStyle style = TextStyle::Normal;
    int advance = 0;  // pixels the pen moves on
};

// A dynamic font. Glyphs are measured only once prepared at a size and style
// (RequestGlyphs), as the engine's font texture holds them. A character's
// advance is its width per unit of font size times the size, rounded. Main thread only.
class Font {
public:
    explicit Font(std::string name, float defaultEmAdvance = 0.5f)
        : name_(std::move(name)), defaultEmAdvance_(defaultEmAdvance) {}
    const std::string& name() const { return name_; }
    // Width per unit of font size of one character; the others use the default.
    void SetEmAdvance(char32_t ch, float emAdvance) { emAdvance_[ch] = emAdvance; }

    void RequestGlyphs(std::u32string_view characters, int size,
                       TextStyle style = TextStyle::Normal);
    // Nothing when the character was not prepared at that size and style.
    std::optional<GlyphInfo> GetGlyphInfo(char32_t ch, int size,
                                          TextStyle style = TextStyle::Normal) const;

private:
    std::string name_;
    float defaultEmAdvance_;
    std::map<char32_t, float> emAdvance_;
    std::set<std::tuple<char32_t, int, TextStyle>> prepared_;
};

}  // namespace vorn::engine::ui
