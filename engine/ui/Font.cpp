/*
 * Works out glyph advances from character widths, but only for combinations of character, size and
 * style requested beforehand.
 */
#include "engine/ui/Font.h"

#include <cmath>

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {

void Font::RequestGlyphs(std::u32string_view characters, int size, TextStyle style) {
    VORN_MAIN_THREAD_ONLY("Font::RequestGlyphs");
    if (size <= 0) return;
    // Requesting a glyph again changes nothing, as the set keeps one entry.
    for (char32_t ch : characters) prepared_.emplace(ch, size, style);
}

std::optional<GlyphInfo> Font::GetGlyphInfo(char32_t ch, int size, TextStyle style) const {
    VORN_MAIN_THREAD_ONLY("Font::GetGlyphInfo");
    if (!prepared_.contains({ch, size, style})) return std::nullopt;
    auto it = emAdvance_.find(ch);
    const float em = it == emAdvance_.end() ? defaultEmAdvance_ : it->second;
    // Halves round away from zero: 0.5 at size 15 is 7.5, giving 8.
    return GlyphInfo{ch, size, style, static_cast<int>(std::lround(em * static_cast<float>(size)))};
}

}  // namespace vorn::engine::ui
