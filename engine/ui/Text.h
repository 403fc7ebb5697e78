#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace vorn::engine::ui {

// Where a text sits in its rectangle.
enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// A text label in its rectangle. Its glyphs are not a mesh here: the picture renderer draws
// the text itself in a real font, at fontSize layout units, in the graphic's colour, one line
// per "\n", placed by the alignment. Changing what is shown marks the vertices and the layout
// dirty. Main thread only, as all UI is.
class Text : public ClippedGraphic {
public:
    Text() { SetColorWithoutMarking({50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}); }

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // Null when the label has none; the renderer draws with its own font regardless.
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextStyle textStyle() const { return textStyle_; }
    void SetTextStyle(TextStyle style);
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);

    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    // No triangles: the glyphs are drawn from the text.
    void OnBuildMesh(MeshBuilder& /*vh*/) override {}

private:
    void Changed();

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    TextStyle textStyle_ = TextStyle::Normal;
    TextAlignment alignment_ = TextAlignment::UpperLeft;
};

}  // namespace vorn::engine::ui
