#pragma once
// Graphics: the visible UI elements. Each draws into its object's rectangle
// (RectTransform) with a colour, is multiplied by the opacity of the canvas groups
// above it, and, as a raycast target, can be hit by the pointer.
//
//   Image     a sprite (or a plain colour without one), simple or filled
//   RawImage  a texture with a uv rectangle
//   Text, LineGraphic: see their headers.
//
// Graphics describe themselves as quads (UIQuad); the UI subsystem draws the
// quads of every canvas after the cameras.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;
class RectTransform;
class Texture2D;

// A quad to draw: corners in world space (screen pixels under a screen-space
// canvas) in the order bottom-left, top-left, top-right, bottom-right, their
// texture coordinates, one colour, and the texture (nullptr draws the colour alone).
struct UIQuad {
    Vector3 corners[4];
    Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Color color = Color::white;
    std::shared_ptr<Texture2D> texture;
};

// A region of a texture, drawn by images.
class Sprite {
public:
    // The whole texture when `pixelRect` is empty.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect pixelRect = {},
                                          std::string name = "");
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // In texture pixels, and as texture coordinates (0..1).
    const Rect& rect() const { return rect_; }
    Rect uvRect() const;
    const std::string& name() const { return name_; }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    std::string name_;
};

class Graphic : public Behaviour {
    ENGINE_REFLECTED(Graphic)
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    // A colour multiplier that selectables set for their pressed and hover states.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // What is drawn: colour × tint, with the alpha of the canvas groups above.
    Color drawColor() const;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Appends the quads that draw the graphic.
    virtual void Populate(std::vector<UIQuad>& out) const = 0;
    // Whether a world point on the graphic's plane hits it (raycast targets only).
    virtual bool IsHit(Vector3 worldPoint) const;

    void Awake() override;

protected:
    // The rectangle's corners in world space (see UIQuad for the order).
    void Corners(Vector3 out[4]) const;
    // A quad over the sub-rectangle `local` of the object's local space.
    UIQuad QuadFor(Rect local, Rect uv, const std::shared_ptr<Texture2D>& texture) const;

    Color color_ = Color::white;
    bool raycastTarget_ = true;
    Color tint_ = Color::white;
};

enum class ImageType { Simple = 0, Filled = 3 };

class Image : public Graphic {
    ENGINE_REFLECTED(Image)
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    // Filled images draw this part of their width, from the left edge (0..1).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    // Keeps the sprite's aspect ratio inside the rectangle (centred).
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool p) { preserveAspect_ = p; }

    void Populate(std::vector<UIQuad>& out) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    float fillAmount_ = 1;
    bool preserveAspect_ = false;
};

class RawImage : public Graphic {
    ENGINE_REFLECTED(RawImage)
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }
    // The part of the texture shown, in texture coordinates.
    Rect uvRect() const { return uvRect_; }
    void SetUVRect(Rect r) { uvRect_ = r; }

    void Populate(std::vector<UIQuad>& out) const override;

private:
    Vector4 uvRectAsVector() const { return {uvRect_.x, uvRect_.y, uvRect_.width, uvRect_.height}; }
    void SetUVRectFromVector(Vector4 v) { uvRect_ = {v.x, v.y, v.z, v.w}; }
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace Engine
