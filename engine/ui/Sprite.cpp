/*
 * Builds sprites and turns their pixel rectangle into fractions of the texture's size. The two
 * coordinate methods differ only in what they take off each edge: the padding for the outer area,
 * the border for the inner one.
 */
#include "engine/ui/Sprite.h"

namespace vorn::engine::ui {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                       float pixelsPerUnit, const Vector4& border,
                                       const Vector4& padding, std::string name) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Sprite> s(new Sprite());
    s->texture_ = texture ? std::move(texture) : Texture::whiteTexture();
    s->rect_ = rect;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->border_ = border;
    s->padding_ = padding;
    s->name_ = std::move(name);
    return s;
}

Vector4 Sprite::outerUV() const {
    const auto w = static_cast<float>(texture_->width());
    const auto h = static_cast<float>(texture_->height());
    // On a texture 200 wide, a rectangle from 50 to 150 with padding 10 left and 20 right spans 60
    // / 200 = 0.3 to 130 / 200 = 0.65.
    return {(rect_.x + padding_.x) / w, (rect_.y + padding_.y) / h, (rect_.xMax() - padding_.z) / w,
            (rect_.yMax() - padding_.w) / h};
}

Vector4 Sprite::innerUV() const {
    const auto w = static_cast<float>(texture_->width());
    const auto h = static_cast<float>(texture_->height());
    return {(rect_.x + border_.x) / w, (rect_.y + border_.y) / h, (rect_.xMax() - border_.z) / w,
            (rect_.yMax() - border_.w) / h};
}

}  // namespace vorn::engine::ui
