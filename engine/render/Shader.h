#pragma once
// Shaders are assets: a JSON file with the extension .shader (resource path
// "Shaders/Lit" is assets/Shaders/Lit.shader) naming GLSL sources that sit next
// to it. Format:
//
//   {
//     "name": "Standard/Lit",
//     "queue": "Geometry",            // render queue: "Background" 1000, "Geometry" 2000,
//                                     // "AlphaTest" 2450, "Transparent" 3000, "Overlay" 4000,
//                                     // "Geometry+10", or a number
//     "properties": {                 // declared material properties and their defaults
//       "_BaseColor":  {"type": "Color", "default": [1, 1, 1, 1]},      // sRGB, stored linear
//       "_Metallic":   {"type": "Float", "default": 0},
//       "_Count":      {"type": "Int", "default": 0},
//       "_Offset":     {"type": "Vector", "default": [0, 0, 0, 0]},      // raw values
//       "_BaseMap":    {"type": "Texture", "default": "white"},          // white, black, gray, normal
//       "_Sizes":      {"type": "FloatArray", "size": 16},               // float _Sizes[16] in GLSL
//       "_Centers":    {"type": "VectorArray", "size": 16},              // vec4 _Centers[16]
//       "_Frame":      {"type": "Matrix"}
//     },
//     "passes": [
//       { "name": "Forward",
//         "tags": {"LightMode": "Forward"},   // the pass tag the pipeline selects by
//         "vertex": "Lit.vert", "fragment": "Lit.frag",   // files next to the .shader file
//         "blend": "Off",                     // Off, Alpha, Premultiplied, Additive, Multiply
//         "zTest": "LEqual",                  // Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always
//         "zWrite": true,
//         "cull": "Back",                     // Back, Front, Off
//         "colorMask": true,
//         "defines": ["MY_SWITCH"]            // #define lines for this pass
//       }
//     ]
//   }
//
// Instead of files, a pass may carry its sources inline ("vertexSource",
// "fragmentSource"). A pass without a "LightMode" tag has the tag "Forward". The
// built-in opaque and transparent passes draw the tags "Forward" and "Unlit"; the
// shadow pass draws "ShadowCaster" (objects without one cast with their vertex
// positions). Any other tag (e.g. "WorldSpaceRaymarching") is drawn only by a
// render pass that asks for it.
//
// GLSL: the engine compiles each stage as "#version 330 core", then the
// source's #extension lines (hoisted, so a pass may enable e.g.
// GL_ARB_conservative_depth and redeclare gl_FragDepth), then the pass defines,
// ENGINE_VERTEX or ENGINE_FRAGMENT, ENGINE_SKINNED in the skinned variant, then
// the prelude below, then the source. `#include "file"` is resolved next to the
// shader file, then under assets/Shaders. Material properties are plain uniforms
// named like the property (uniform vec4 _BaseColor; uniform float _Sizes[16];);
// Int properties may be declared int or float in GLSL, and so on: values are
// converted to the uniform's declared type. A pass samples at most 13 material
// textures (units 0-12; 13-15 hold the camera depth, shadow map and environment).
//
// Prelude (every stage):
//   uniform mat4 u_Model;              object to world
//   uniform mat4 u_ModelInverse;       world to object
//   uniform mat3 u_NormalMatrix;       object normals to world (inverse transpose)
//   uniform mat4 u_View;               world to view (left-handed, the camera looks along +z)
//   uniform mat4 u_Projection;         view to clip (GL clip space, depth -1..1)
//   uniform mat4 u_ViewProjection;     u_Projection * u_View
//   uniform mat4 u_InverseView;        view to world (the camera's world matrix)
//   uniform mat4 u_InverseViewProjection;
//   uniform vec3 u_CameraPosition;     world position of the camera
//   uniform vec4 u_ProjectionParams;   (near, far, 1 for orthographic else 0, 0)
//   uniform vec4 u_ScreenParams;       (target width, height, 1/width, 1/height) in pixels
//   uniform vec4 u_Time;               (time, deltaTime, sin(time), cos(time)) in seconds
//   uniform vec3 u_MainLightDirection; unit vector from the surface towards the main light
//   uniform vec3 u_MainLightColor;     linear colour × intensity (black without a light)
//   uniform mat4 u_MainLightShadowMatrix;  world to shadow-map texture space [0, 1]^3
//   uniform vec4 u_MainLightShadowParams;  (strength, depth bias, normal bias, 1 if shadows are on)
//   uniform sampler2DShadow u_MainLightShadowMap;
//   uniform int  u_AmbientMode;        0 flat colour (u_AmbientSky), 1 gradient, 2 environment cube
//   uniform vec3 u_AmbientSky, u_AmbientEquator, u_AmbientGround;   linear colours
//   uniform samplerCube u_EnvironmentCube;   environment reflection (and cube ambient)
//   uniform vec4 u_EnvironmentParams;  (reflection intensity, mip count, ambient intensity, 0)
//   uniform sampler2D u_CameraDepthTexture;  the opaque depth of the camera being drawn (window
//                                      depth in [0, 1], the target's size), for render passes that
//                                      ask for it with ConfigureInput(RenderPassInput::Depth) and run
//                                      after the opaques: texture(u_CameraDepthTexture,
//                                      gl_FragCoord.xy * u_ScreenParams.zw).r for cameras covering
//                                      their target; 1.0 (far) everywhere when there is no copy
//   uniform int  u_HasCameraDepthTexture;   1 when this frame's copy for this camera is bound, else 0
//   #define ENGINE_HAS_CAMERA_DEPTH_TEXTURE 1   (the two above exist)
// Vertex stage inputs: a_Position (vec3), a_Normal (vec3), a_UV (vec2), a_Color
// (vec4), a_Tangent (vec4), a_BoneIndices (vec4), a_BoneWeights (vec4).
// Helpers: vertex stage `void Engine_Skin(inout vec3 position, inout vec3 normal)`
// (applies the bones in the skinned variant, nothing otherwise); fragment stage
// `float Engine_MainLightShadow(vec3 worldPos, vec3 worldNormal)` (1 lit, 0 in
// shadow), `vec3 Engine_Ambient(vec3 worldNormal)`, `vec3 Engine_Environment(vec3
// worldDir, float roughness)`, `float Engine_DepthOf(vec3 worldPos)` (the window
// depth to write to gl_FragDepth for a world-space point, for ray marching).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"

namespace Engine {

class Texture;

enum class BlendMode { Off, Alpha, Premultiplied, Additive, Multiply };
enum class CompareFunction { Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };
enum class CullMode { Off, Front, Back };

struct RenderState {
    BlendMode blend = BlendMode::Off;
    CompareFunction zTest = CompareFunction::LEqual;
    bool zWrite = true;
    CullMode cull = CullMode::Back;
    bool colorMask = true;
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int GeometryLast = 2500;  // queues up to this one are opaque
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

enum class ShaderPropertyType { Int, Float, Color, Vector, FloatArray, VectorArray, Matrix, Texture };

// One material value (what a property holds).
struct MaterialValue {
    ShaderPropertyType type = ShaderPropertyType::Float;
    int i = 0;
    float f = 0;
    Vector4 v;  // colours: the linear value
    Matrix4x4 m = Matrix4x4::identity;
    std::vector<float> floats;
    std::vector<Vector4> vectors;
    std::shared_ptr<Texture> texture;
};

struct ShaderProperty {
    std::string name;
    int id = 0;
    ShaderPropertyType type = ShaderPropertyType::Float;
    int arraySize = 0;           // arrays: the declared capacity
    MaterialValue defaultValue;  // colours converted to linear
    std::string defaultTexture;  // textures: "white", "black", "gray", "normal"
};

class ShaderProgram;

class ShaderPass {
public:
    ShaderPass();
    ~ShaderPass();
    const std::string& name() const { return name_; }
    // The "LightMode" tag ("Forward" when absent).
    const std::string& lightMode() const { return lightMode_; }
    const std::map<std::string, std::string>& tags() const { return tags_; }
    const RenderState& state() const { return state_; }
    // Internal: the compiled program of a variant (skinned or not); nullptr when it does not compile.
    ShaderProgram* Program(bool skinned);

private:
    friend class Shader;
    std::string name_, lightMode_ = "Forward";
    std::map<std::string, std::string> tags_;
    RenderState state_;
    std::string vertexSource_, fragmentSource_;  // after #include
    std::string vertexFile_, fragmentFile_;      // for messages
    std::vector<std::string> defines_;
    std::unique_ptr<ShaderProgram> programs_[2];
    class Shader* shader_ = nullptr;
};

class Shader {
public:
    Shader();
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Reads a .shader file and its sources; nullptr and an error naming the file and field.
    static std::shared_ptr<Shader> LoadFile(const std::string& file, std::string& error, const std::string& display = "");
    // Parses shader JSON text; relative source files and includes resolve against baseDir.
    static std::shared_ptr<Shader> Parse(const std::string& jsonText, const std::string& baseDir,
                                         const std::string& display, std::string& error);
    // The shader at a resource path ("Shaders/Lit"), loaded once; nullptr (logged) when it fails.
    static std::shared_ptr<Shader> Find(const std::string& path);
    // A process-wide id for a property name (the same name always gives the same id).
    // Takes a view so that per-frame writes by literal name allocate nothing.
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);

    const std::string& name() const { return name_; }
    int renderQueue() const { return queue_; }
    int passCount() const { return int(passes_.size()); }
    ShaderPass* pass(int i) { return passes_[size_t(i)].get(); }
    // The first pass whose "LightMode" tag is the given one; nullptr when none has it.
    ShaderPass* FindPass(const std::string& lightMode);
    bool HasPassTag(const std::string& lightMode) const;
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* FindProperty(int id) const;
    // Capacity of an array property: its declared size, else the GLSL array size when a
    // program is compiled, else 0 (unknown).
    int ArrayCapacity(int id);
    // True once a program failed to compile (its error was logged).
    bool hasErrors() const { return hasErrors_; }

private:
    friend class ShaderPass;
    std::string name_, display_, baseDir_;
    int queue_ = RenderQueue::Geometry;
    std::vector<std::unique_ptr<ShaderPass>> passes_;
    std::vector<ShaderProperty> properties_;
    bool hasErrors_ = false;
};

}  // namespace Engine
