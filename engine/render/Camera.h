#pragma once
// A camera draws the scene from its object's position looking along its +z.
// Screen positions are pixels from the bottom-left corner of the screen (or of
// the camera's target texture); viewport positions run from 0 to 1.
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/physics/PhysicsTypes.h"  // Ray
#include "engine/scene/Component.h"

namespace Engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
    ENGINE_REFLECTED(Camera)
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the vertical size in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};  // sRGB
    Vector4 rect{0, 0, 1, 1};  // normalised viewport: x, y, width, height
    float depth = 0;           // cameras draw in ascending depth
    int cullingMask = -1;      // layers drawn
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera tagged "MainCamera" (nullptr when none).
    static Camera* main();
    // Enabled cameras in drawing order (depth, then creation).
    static std::vector<Camera*> allCameras();

    // Size of the camera's viewport in pixels (of the screen or its target texture).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // The full target's size (the screen, or the target texture).
    int targetWidth() const;
    int targetHeight() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // (pixel x, pixel y, distance along the view axis) of a world point.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // The world point at pixel (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // A ray from the near plane through the pixel (x, y).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

    // Internal: the order of creation, for ties in depth.
    unsigned long long serial() const { return serial_; }

private:
    unsigned long long serial_;
};

}  // namespace Engine
