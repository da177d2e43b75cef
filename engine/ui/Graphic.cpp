/*
 * Turns UI components into textured quads. Image and RawImage each work out a local rectangle and
 * a uv rectangle in Populate, and the shared QuadFor transforms the corners to world space and
 * adds the colour and texture. Sizes, group opacity and transforms are read anew on each call, so
 * a quad reflects the state at the time of Populate. Sprites supply a texture with a pixel
 * rectangle, which uvRect converts to texture fractions.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(Graphic);
ENGINE_REGISTER_COMPONENT(Image);
ENGINE_REGISTER_COMPONENT(RawImage);
// The numbers are explicit values, not positions in the list: Filled is 3 although it comes
// second.
ENGINE_REGISTER_ENUM_VALUES(ImageType, {"Simple", 0}, {"Filled", 3});

namespace {
// Sprites are images under the asset root ("UI/Retry" -> assets/UI/Retry.png), drawn
// as they are stored (the UI blends in the screen's colour space).
const bool kSpriteLoader = [] {
    Assets::RegisterLoader<Sprite>({".png", ".jpg", ".jpeg"},
                                   [](const AssetPath& p, std::string& error) -> std::shared_ptr<Sprite> {
                                       std::string bytes;
                                       if (!p.ReadBytes(bytes, error)) return nullptr;
                                       auto tex = Texture2D::Decode(bytes, p.display, error, true);
                                       if (!tex) return nullptr;
                                       auto slash = p.path.find_last_of('/');
                                       // The empty rectangle makes Create take the whole texture.
                                       // The name is the part after the last slash, so "UI/Retry"
                                       // gives "Retry".
                                       return Sprite::Create(
                                           tex, {}, slash == std::string::npos ? p.path : p.path.substr(slash + 1));
                                   });
    return true;
}();
}  // namespace

// ---- Sprite ----

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect pixelRect, std::string name) {
    auto s = std::make_shared<Sprite>();
    // Both sides must be zero or less for the whole texture to be used. Without a texture the
    // rectangle is stored as given.
    if (texture && pixelRect.width <= 0 && pixelRect.height <= 0)
        pixelRect = {0, 0, float(texture->width()), float(texture->height())};
    s->texture_ = std::move(texture);
    s->rect_ = pixelRect;
    s->name_ = std::move(name);
    return s;
}

// Divides the pixel rectangle by the texture size: (64, 32, 128, 64) in a 256 by 128 texture gives
// (0.25, 0.25, 0.5, 0.5). A missing or empty texture gives the full range and avoids a division by
// zero.
Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
    const float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

// ---- Graphic ----

void Graphic::Reflect(Reflection::TypeBuilder<Graphic>& b) {
    b.Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
}

void Graphic::Awake() {
    // The drawing and hit methods here need a RectTransform, so one is added if the object has
    // none.
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
// Searched for on each call and not stored, so moving the object under another canvas needs no
// update here.
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

Color Graphic::drawColor() const {
    Color c = color_ * tint_;
    // Group opacity affects alpha alone; red, green and blue come from the colour and tint.
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

bool Graphic::IsHit(Vector3 p) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(p);
}

// Leaves out untouched when there is no RectTransform, so callers should initialise the array.
void Graphic::Corners(Vector3 out[4]) const {
    if (RectTransform* rt = rectTransform()) rt->GetWorldCorners(out);
}

UIQuad Graphic::QuadFor(Rect local, Rect uv, const std::shared_ptr<Texture2D>& texture) const {
    UIQuad q;
    // Bottom-left, top-left, top-right, bottom-right. The uv entries below must keep this order,
    // or the picture would be flipped or twisted.
    const Vector3 l[4] = {{local.x, local.y, 0}, {local.x, local.yMax(), 0}, {local.xMax(), local.yMax(), 0},
                          {local.xMax(), local.y, 0}};
    Transform* t = transform();
    // Each corner is transformed on its own, so rotation and scale carry through to the quad.
    for (int i = 0; i < 4; ++i) q.corners[i] = t->TransformPoint(l[i]);
    q.uv[0] = {uv.x, uv.y};
    q.uv[1] = {uv.x, uv.yMax()};
    q.uv[2] = {uv.xMax(), uv.yMax()};
    q.uv[3] = {uv.xMax(), uv.y};
    q.color = drawColor();
    q.texture = texture;
    return q;
}

// ---- Image ----

void Image::Reflect(Reflection::TypeBuilder<Image>& b) {
    b.Base<Graphic>()
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Property("type", &Image::type, &Image::SetType)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
}

// NaN would pass through clamp unchanged, so it is caught first. Infinity also becomes 0, not 1.
void Image::SetFillAmount(float f) { fillAmount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

void Image::Populate(std::vector<UIQuad>& out) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Rect uv = sprite_ ? sprite_->uvRect() : Rect{0, 0, 1, 1};
    // The height checks protect the two divisions below.
    if (preserveAspect_ && sprite_ && sprite_->rect().height > 0 && r.height > 0) {
        const float aspect = sprite_->rect().width / sprite_->rect().height;
        // Shrinks the side that is too long and centres the result. A square sprite in a 200 by
        // 100 rectangle has 2 > 1, so the width becomes 100 and x moves by 50.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = {r.x + (r.width - w) / 2, r.y, w, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) / 2, r.width, h};
        }
    }
    // Comes after the aspect fit, so the fraction applies to the visible picture and not to the
    // empty margins.
    if (type_ == ImageType::Filled) {
        if (fillAmount_ <= 0) return;
        // Rectangle and uv shrink by the same factor, so the picture is cut off from the right and
        // not squeezed. At 0.25, a width of 100 becomes 25 and shows the left quarter.
        r.width *= fillAmount_;
        uv.width *= fillAmount_;
    }
    out.push_back(QuadFor(r, uv, sprite_ ? sprite_->texture() : nullptr));
}

// ---- RawImage ----

void RawImage::Reflect(Reflection::TypeBuilder<RawImage>& b) {
    b.Base<Graphic>()
        .Property("texture", &RawImage::texture, &RawImage::SetTexture)
        .Property("uvRect", &RawImage::uvRectAsVector, &RawImage::SetUVRectFromVector);
}

void RawImage::Populate(std::vector<UIQuad>& out) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // The texture is stretched over the whole rectangle with no aspect correction; uvRect_ alone
    // selects the part shown.
    out.push_back(QuadFor(rt->rect(), uvRect_, texture_));
}

}  // namespace Engine
