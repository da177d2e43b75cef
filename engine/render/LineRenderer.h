#pragma once
// A line through points, drawn as a camera-facing strip of the given width,
// coloured from startColor to endColor along its length. Points are in world
// space (useWorldSpace) or in the object's local space.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/render/Renderer.h"

namespace Engine {

class Mesh;

class LineRenderer : public Renderer {
    ENGINE_REFLECTED(LineRenderer)
public:
    LineRenderer();
    ~LineRenderer() override;

    int positionCount() const { return int(positions_.size()); }
    void SetPositionCount(int n);
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& p) { positions_ = p; }
    // Appends one point at the end of the line.
    void AddPosition(Vector3 p) { positions_.push_back(p); }
    const std::vector<Vector3>& positions() const { return positions_; }

    float startWidth = 0.1f, endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white, endColor = Color::white;  // sRGB
    bool useWorldSpace = true;
    bool loop = false;

    Bounds bounds() const override;
    void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;

private:
    std::vector<Vector3> positions_;
    std::vector<std::shared_ptr<Mesh>> meshes_;  // one per camera of the frame
    size_t meshUse_ = 0;
    unsigned long long meshFrame_ = 0;
};

}  // namespace Engine
