#pragma once
// Internal to engine/render: draw items, the frame's standard uniform values and
// the immediate drawing core shared by the pipeline, command buffers and Draw2D.
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"
#include "engine/render/Shader.h"

namespace Engine {

class Renderer;
class Mesh;
class Material;
class MaterialPropertyBlock;
class RenderTexture;

struct DrawItem {
    Renderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    int subMesh = 0;
    Material* material = nullptr;
    Matrix4x4 model = Matrix4x4::identity;
    const std::vector<Matrix4x4>* bones = nullptr;  // skinned: world skinning matrices (model is identity)
    const MaterialPropertyBlock* block = nullptr;
    int layer = 0;
    int sortingOrder = 0;
    bool castShadows = true;
    float distance = 0;  // from the camera, along its view axis
};

struct CullResults {
    std::vector<DrawItem> items;
};

struct FrameGlobals {
    Matrix4x4 view = Matrix4x4::identity, projection = Matrix4x4::identity, viewProjection = Matrix4x4::identity;
    Matrix4x4 inverseView = Matrix4x4::identity, inverseViewProjection = Matrix4x4::identity;
    Vector3 cameraPosition;
    Vector4 projectionParams{0.3f, 1000, 0, 0}, screenParams{1, 1, 1, 1}, time;
    Vector3 lightDirection{0, 1, 0}, lightColor;
    Matrix4x4 shadowMatrix = Matrix4x4::identity;
    Vector4 shadowParams;
    int ambientMode = 0;
    Vector3 ambientSky, ambientEquator, ambientGround;
    Vector4 environmentParams{1, 1, 1, 0};
    unsigned shadowTexture = 0;       // GL depth texture (a 1x1 one when shadows are off)
    unsigned environmentTexture = 0;  // GL cube texture
    unsigned cameraDepthTexture = 0;  // GL depth texture: the opaque depth of the camera being drawn (0: none)
    unsigned long long serial = 1;    // bumped whenever any of the above changes
};

namespace RenderCore {

FrameGlobals& Globals();
// Marks the globals as changed (programs re-read them on their next draw).
void GlobalsChanged();
// Sets view and projection (and what follows from them) in the globals.
void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection);

// Draws one item with one pass; false when the pass's program cannot be used.
bool Draw(const DrawItem& item, ShaderPass* pass);
// Draws only the depth of one item (the built-in depth program, no colour), culled
// like `pass`, which the item is drawn with later.
bool DrawDepthOnly(const DrawItem& item, const ShaderPass& pass);
// GL render state, with redundant changes skipped.
void ApplyState(const RenderState& s);
void InvalidateStateCache();

// The framebuffer draws go to now, and its size (the camera target or the screen).
struct Target {
    unsigned fbo = 0;
    int width = 1, height = 1;
};
Target CurrentTarget();
void SetDefaultTarget(Target t);  // what "no render texture" means right now
// Binds a render texture (nullptr: the default target) and sets the full viewport.
Target BindTarget(RenderTexture* rt);
void Clear(bool depth, bool color, Color linearColor, float depthValue = 1.0f);

// Built-in programs.
enum class Builtin {
    BlitToScreen,
    Copy,
    Sky,
    ShadowDepth,
    Draw2D,
    BlitToScreenFxaa,
    BlitEncodedToScreen,
    BlitEncodedToScreenFxaa
};
ShaderProgram* BuiltinProgram(Builtin which);
ShaderPass* BuiltinPass(Builtin which);
// Draws a triangle covering the viewport with the bound program.
void DrawFullscreenTriangle();
// Copies a GL texture into the bound framebuffer (linear → sRGB when toScreen, then
// with fast approximate anti-aliasing when fxaa). An sRGB texture (sRGBSource) goes
// to the screen as it is stored, without the decoding and encoding of each read
// where the GL can sample it undecoded.
void BlitTexture(unsigned texture, bool toScreen, bool fxaa = false, bool sRGBSource = false);
void DrawSky();

// The 1x1 depth texture used when there is no shadow map, and the default environment cube.
unsigned FallbackShadowTexture();
// A 1x1 depth texture at the far plane (no comparison) bound when there is no camera depth copy.
unsigned FallbackDepthTexture();
void ReleaseBuiltins();

}  // namespace RenderCore
}  // namespace Engine
