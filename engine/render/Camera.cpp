/*
 * Keeps a list of the enabled cameras, picks and orders them by depth and then creation, and
 * converts points between world, viewport and screen space. Going out, a world point passes
 * through the view and projection matrices to a viewport position, which the camera's rect then
 * maps to pixels. Coming back, the steps are undone by formula from the lens settings instead of
 * by inverting the projection, and rays are built from two such points.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(Camera);
ENGINE_REGISTER_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing);

// targetTexture is not among the registered fields.
void Camera::Reflect(Reflection::TypeBuilder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
}

namespace {
// Built on the first call, so its use does not depend on the order in which static objects are
// initialised. The pointers do not own the cameras.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> c;
    return c;
}
unsigned long long g_serial = 0;
}  // namespace

Camera::Camera() : serial_(++g_serial) {}
// Also removes a camera that is still listed, since a pointer left behind would dangle in main and
// allCameras.
Camera::~Camera() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// The search keeps a repeated call from listing the camera twice. A camera enabled again goes to
// the end of the list, which is harmless because ordering uses depth and serial_, not list
// position.
void Camera::OnEnable() {
    auto& c = Cameras();
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}

void Camera::OnDisable() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

Camera* Camera::main() {
    // The first "MainCamera" in allCameras' order (depth, then creation), found without
    // building that list: it is asked several times a frame.
    Camera* best = nullptr;
    for (Camera* c : Cameras()) {
        if (!c->isActiveAndEnabled() || c->IsDestroyRequested() || !c->CompareTag("MainCamera")) continue;
        if (!best || c->depth < best->depth || (c->depth == best->depth && c->serial_ < best->serial_)) best = c;
    }
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Cameras())
        if (c->isActiveAndEnabled() && !c->IsDestroyRequested()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->serial_ < b->serial_;
    });
    return out;
}

int Camera::targetWidth() const {
    if (targetTexture) return targetTexture->width();
    Application* app = Application::Current();
    return app ? app->platform().Width() : 1;
}

int Camera::targetHeight() const {
    if (targetTexture) return targetTexture->height();
    Application* app = Application::Current();
    return app ? app->platform().Height() : 1;
}

// At least one pixel, so that aspect and ScreenToViewportPoint never divide by zero, even with an
// empty rect.
int Camera::pixelWidth() const { return std::max(1, int(std::round(rect.z * targetWidth()))); }
int Camera::pixelHeight() const { return std::max(1, int(std::round(rect.w * targetHeight()))); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

// Uses unit scale in place of the object's own, so scaling the object or its parents does not
// stretch the view.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().Inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4{v, 1};
    const float w = clip.w != 0 ? clip.w : 1e-20f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
    return {rect.x * targetWidth() + vp.x * pixelWidth(), rect.y * targetHeight() + vp.y * pixelHeight(), vp.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    return {(s.x - rect.x * targetWidth()) / pixelWidth(), (s.y - rect.y * targetHeight()) / pixelHeight(), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    const float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
    } else {
        const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        local = {nx * vp.z * t * aspect(), ny * vp.z * t, vp.z};
    }
    return cameraToWorldMatrix().MultiplyPoint3x4(local);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

// Two points at the same viewport position, one unit apart in depth, give the direction.
// Orthographic rays thus all run parallel to the view axis, while perspective rays spread out from
// the camera.
Ray Camera::ViewportPointToRay(Vector3 vp) const {
    const Vector3 a = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    const Vector3 b = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1.0f});
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

}  // namespace Engine
