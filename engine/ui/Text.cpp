/*
 * Holds what a label shows and marks the graphic dirty when a setter brings a different value; an
 * equal value returns early and marks nothing. Text, font, size and style go through Changed,
 * which dirties the layout too, because they can alter the space the label needs.
 */
#include "engine/ui/Text.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {

void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetText(std::string text) {
    VORN_MAIN_THREAD_ONLY("Text::SetText");
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    VORN_MAIN_THREAD_ONLY("Text::SetFont");
    if (font == font_) return;
    font_ = std::move(font);
    Changed();
}

void Text::SetFontSize(int size) {
    VORN_MAIN_THREAD_ONLY("Text::SetFontSize");
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}

void Text::SetTextStyle(TextStyle style) {
    VORN_MAIN_THREAD_ONLY("Text::SetTextStyle");
    if (style == textStyle_) return;
    textStyle_ = style;
    Changed();
}

void Text::SetAlignment(TextAlignment alignment) {
    VORN_MAIN_THREAD_ONLY("Text::SetAlignment");
    if (alignment == alignment_) return;
    alignment_ = alignment;
    // Alignment only shifts the text within its rectangle, so the layout stays valid.
    SetVerticesDirty();
}

std::shared_ptr<Component> Text::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<Text>();
    // The fields after this are written directly, without the setters' comparisons and dirty
    // marks; the font is shared with the original.
    c->CopyGraphicSettings(*this);
    c->text_ = text_;
    c->font_ = font_;
    c->fontSize_ = fontSize_;
    c->textStyle_ = textStyle_;
    c->alignment_ = alignment_;
    return c;
}

}  // namespace vorn::engine::ui
