#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"

namespace vorn::engine::ui {

void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    if (font == font_) return;
    font_ = std::move(font);
    Changed();
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}

void Text::SetFontStyle(FontStyle style) {
    if (style == fontStyle_) return;
    fontStyle_ = style;
    Changed();
}

void Text::SetAlignment(TextAnchor alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    SetVerticesDirty();
}

std::shared_ptr<Component> Text::CloneOnto(GameObject& copy) const {
    auto c = copy.AddComponent<Text>();
    c->CopyGraphicSettings(*this);
    c->text_ = text_;
    c->font_ = font_;
    c->fontSize_ = fontSize_;
    c->fontStyle_ = fontStyle_;
    c->alignment_ = alignment_;
    return c;
}

}  // namespace vorn::engine::ui
