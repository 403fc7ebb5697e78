#pragma once

#include <cairo.h>

#include <string>

namespace vorn::engine {

// The font pictures draw their texts in: the CJK sans font "WenQuanYi Micro Hei" as
// fontconfig finds it, else fontconfig's best sans match for Chinese text. Found once; any
// thread.
class UiFont {
public:
    static constexpr const char* kFamily = "WenQuanYi Micro Hei";

    // Null when fontconfig found no font at all. Owned here.
    static cairo_font_face_t* Face();
    // The family of the font found ("" when none).
    static std::string Family();
    // Whether the font found has a glyph for the character.
    static bool HasGlyph(char32_t ch);
};

}  // namespace vorn::engine
