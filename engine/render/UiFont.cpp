/*
 * Finds one font through fontconfig on first use and answers questions about it from then on. The
 * three public methods go through TheFont(), which fills g_found once and leaves its fields empty
 * when nothing is found.
 */
#include "engine/render/UiFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace vorn::engine {
namespace {

struct Found {
    FcPattern* pattern = nullptr;
    cairo_font_face_t* face = nullptr;
    std::string family;
};

Found g_found;  // made once (below), released at exit

// Fontconfig keeps its data in a form leak checkers cannot follow, so everything is released
// at exit, Cairo's caches of fonts included.
void ReleaseAtExit() {
    // The face and pattern go first, as Cairo's and fontconfig's own data may be torn down only
    // once nothing uses them.
    if (g_found.face) cairo_font_face_destroy(g_found.face);
    if (g_found.pattern) FcPatternDestroy(g_found.pattern);
    g_found = {};
    cairo_debug_reset_static_data();
    FcFini();
}

// Returns a pattern the caller must destroy, or null when the query does not parse or nothing
// matches.
FcPattern* Match(const char* query) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return result == FcResultMatch ? match : nullptr;
}

std::string FamilyOf(FcPattern* pattern) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
    // The string belongs to the pattern, so it is copied out.
    return reinterpret_cast<const char*>(family);
}

const Found& TheFont() {
    // Initialising a local static is thread-safe. The lambda returns true on failure too, so a
    // failed search is not repeated.
    static const bool once = [] {
        Found& f = g_found;
        std::atexit(ReleaseAtExit);
        if (!FcInit()) return true;
        FcPattern* match = Match(UiFont::kFamily);
        // Fontconfig offers its nearest font when the family is absent, so the name is compared
        // before the match is accepted.
        if (match && FamilyOf(match) != UiFont::kFamily) {
            FcPatternDestroy(match);
            match = nullptr;
        }
        if (!match) match = Match("sans-serif:lang=zh-cn");
        if (!match) return true;
        f.pattern = match;
        f.family = FamilyOf(match);
        f.face = cairo_ft_font_face_create_for_pattern(match);
        return true;
    }();
    (void)once;
    return g_found;
}

}  // namespace

cairo_font_face_t* UiFont::Face() {
    return TheFont().face;
}

std::string UiFont::Family() {
    return TheFont().family;
}

// False for every character when no font was found.
bool UiFont::HasGlyph(char32_t ch) {
    const Found& f = TheFont();
    FcCharSet* chars = nullptr;
    if (!f.pattern || FcPatternGetCharSet(f.pattern, FC_CHARSET, 0, &chars) != FcResultMatch)
        return false;
    return FcCharSetHasChar(chars, static_cast<FcChar32>(ch));
}

}  // namespace vorn::engine
