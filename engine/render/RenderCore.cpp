/*
 * Turns meshes, transforms and shader passes into OpenGL calls, and supplies built-in passes for
 * blits, the sky and depth-only drawing. An item's draw binds the program, applies render state,
 * uploads globals, model matrices and material values, then binds the mesh and draws. The globals,
 * state cache and targets are file-level variables shared between calls, so code that changes the
 * globals must bump their serial, and code that sets GL state directly must invalidate the cache,
 * or later draws keep old values. Lazily made GL objects are stored with their context generation
 * and made again in a new context.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace Engine::RenderCore {

namespace {

FrameGlobals g_globals;
// Both targets start as framebuffer 0 with a size of 1 x 1, so BindTarget divides by a non-zero
// width and height even before SetDefaultTarget has been called.
Target g_defaultTarget;
Target g_current;

// The state last set through ApplyState. While valid is false, s says nothing about the GL, and
// ApplyState issues its calls without comparing.
struct StateCache {
    bool valid = false;
    RenderState s;
} g_state;

// Each of these GL names is paired with the generation of the context that made it. A name from an
// earlier context may be unused or belong to another object in the present one, so a non-zero name
// alone does not show that it can be used.
unsigned g_emptyVao = 0, g_emptyVaoGen = 0;
unsigned g_bonesUbo = 0, g_bonesGen = 0;
unsigned g_shadowFallback = 0, g_shadowFallbackGen = 0;
unsigned g_depthFallback = 0, g_depthFallbackGen = 0;
unsigned g_undecodedSampler = 0, g_undecodedSamplerGen = 0;
// The sampler name is 0 both before the extension has been looked for and after it was found
// missing; the checked flag tells these two apart.
bool g_undecodedChecked = false, g_undecodedSupported = false;
// Indexed by the value of Builtin, as kBuiltinJson is. The enum and both arrays must keep the same
// order and length when a built-in is added.
std::shared_ptr<Shader> g_builtins[8];

// Makes its three corners from the vertex number alone, without vertex attributes. Numbers 0, 1
// and 2 give p = (0,0), (2,0) and (0,2), which become the clip positions (-1,-1), (3,-1) and
// (-1,3). The part of this triangle inside the viewport is the whole viewport, with v_UV running
// from 0 to 1 across it.
const char* kFullscreenVS = R"(
out vec2 v_UV;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_UV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The quoted @ markers are not GLSL: BuiltinPass puts the shared sources in their place before
// parsing. In enc, step picks the linear segment below 0.0031308 and the power curve above it, so
// 0.002 becomes about 0.026 and 0.5 about 0.735.
const char* kBuiltinJson[8] = {
    // BlitToScreen: linear colour in, sRGB-encoded colour out (the screen holds display values).
    R"({"name": "Hidden/BlitToScreen", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off",
        "vertexSource": "@FS", "fragmentSource": "in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;\nvec3 enc(vec3 c) { c = clamp(c, 0.0, 1.0); return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }\nvoid main() { vec4 c = texture(_MainTex, v_UV); o_Color = vec4(enc(c.rgb), 1.0); }"}]})",
    R"({"name": "Hidden/Copy", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off",
        "vertexSource": "@FS", "fragmentSource": "in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;\nvoid main() { o_Color = texture(_MainTex, v_UV); }"}]})",
    R"({"name": "Hidden/Sky", "passes": [{"zTest": "LEqual", "zWrite": false, "cull": "Off",
        "vertexSource": "out vec3 v_Dir;\nvoid main() { vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0; vec4 w = u_InverseViewProjection * vec4(p, 1.0, 1.0); v_Dir = w.xyz / w.w - u_CameraPosition; gl_Position = vec4(p, 1.0, 1.0); }",
        "fragmentSource": "in vec3 v_Dir; uniform vec3 _SkyTop; uniform vec3 _SkyHorizon; uniform vec3 _SkyBottom; uniform int _UseCube; uniform samplerCube _SkyCube; out vec4 o_Color;\nvoid main() { vec3 d = normalize(v_Dir); vec3 c; if (_UseCube == 1) c = texture(_SkyCube, d).rgb; else { float y = d.y; c = y >= 0.0 ? mix(_SkyHorizon, _SkyTop, pow(y, 0.6)) : mix(_SkyHorizon, _SkyBottom, pow(-y, 0.6)); } o_Color = vec4(c, 1.0); }"}]})",
    R"({"name": "Hidden/ShadowDepth", "passes": [{"zTest": "LEqual", "zWrite": true, "cull": "Back", "colorMask": false,
        "vertexSource": "void main() { vec3 p = a_Position; vec3 n = a_Normal; Engine_Skin(p, n); gl_Position = u_ViewProjection * (u_Model * vec4(p, 1.0)); }",
        "fragmentSource": "void main() { }"}]})",
    R"({"name": "Hidden/Draw2D", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off", "blend": "Alpha",
        "vertexSource": "uniform vec2 _ScreenSize; out vec2 v_UV; out vec4 v_Color;\nvoid main() { v_UV = a_UV; v_Color = a_Color; gl_Position = vec4(a_Position.xy / _ScreenSize * 2.0 - 1.0, 0.0, 1.0); }",
        "fragmentSource": "in vec2 v_UV; in vec4 v_Color; uniform sampler2D _MainTex; uniform int _EncodeSRGB; out vec4 o_Color;\nvec3 enc(vec3 c) { c = clamp(c, 0.0, 1.0); return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }\nvoid main() { vec4 t = texture(_MainTex, v_UV); if (_EncodeSRGB == 1) t.rgb = enc(t.rgb); o_Color = t * v_Color; }"}]})",
    // BlitToScreenFxaa: the same, with fast approximate anti-aliasing on the encoded
    // colours: along an edge that the luma of the four diagonal neighbours finds, two
    // taps (or four, when the wider pair stays within the neighbourhood's range) blur
    // across the stair steps. One full-screen pass of nine reads (the encoded variant
    // below: seven, two of them gathers of green): on a CPU rasteriser much cheaper
    // than multisampling, which multiplies every pass's per-sample work.
    R"({"name": "Hidden/BlitToScreenFxaa", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off",
        "vertexSource": "@FS", "fragmentSource": "@FXAA"}]})",
    // BlitEncodedToScreen: a source that already holds display values (an sRGB
    // texture read without decoding), copied as it is, opaque.
    R"({"name": "Hidden/BlitEncodedToScreen", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off",
        "vertexSource": "@FS", "fragmentSource": "in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;\nvoid main() { o_Color = vec4(texture(_MainTex, v_UV).rgb, 1.0); }"}]})",
    // BlitEncodedToScreenFxaa: the anti-aliasing above on such a source, which saves
    // the encoding of each of its reads.
    R"({"name": "Hidden/BlitEncodedToScreenFxaa", "passes": [{"zTest": "Always", "zWrite": false, "cull": "Off",
        "vertexSource": "@FS", "fragmentSource": "@FXAA_ENCODED"}]})",
};

// The anti-aliasing of the blits to the screen; at(uv) reads the source's display value.
const char* kFxaaFS = R"(#extension GL_ARB_gpu_shader5 : enable
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
vec3 enc(vec3 c) { c = clamp(c, 0.0, 1.0); return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }
#ifdef SOURCE_ENCODED
vec3 at(vec2 uv) { return texture(_MainTex, uv).rgb; }
#else
vec3 at(vec2 uv) { return enc(texture(_MainTex, uv).rgb); }
#endif
#ifdef SOURCE_ENCODED
// Green stands for luma: two gathers of it (the 2 x 2 blocks at the centre's upper
// right and lower left corners) replace four filtered reads of the neighbours.
float luma(vec3 c) { return c.g; }
#else
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#endif
void main() {
    vec2 px = 1.0 / vec2(textureSize(_MainTex, 0));
    vec3 m = at(v_UV);
    float lm = luma(m);
#ifdef SOURCE_ENCODED
    vec4 up = textureGather(_MainTex, v_UV + 0.5 * px, 1);    // (n, ne, e, centre)
    vec4 down = textureGather(_MainTex, v_UV - 0.5 * px, 1);  // (w, centre, s, sw)
    float n = up.x, ne0 = up.y, e = up.z, w = down.x, s = down.z, sw0 = down.w;
    // The corners the edge test and direction use: north-west and south-east, which
    // the gathers miss, as the mean of the two neighbours beside them; north-east and
    // south-west mixed with the north and south neighbours alike, so that no corner
    // weighs more than another.
    float nw = 0.5 * (n + w), ne = 0.5 * (n + ne0), sw = 0.5 * (s + sw0), se = 0.5 * (s + e);
#else
    float nw = luma(at(v_UV + vec2(-1.0, 1.0) * px));
    float ne = luma(at(v_UV + vec2(1.0, 1.0) * px));
    float sw = luma(at(v_UV + vec2(-1.0, -1.0) * px));
    float se = luma(at(v_UV + vec2(1.0, -1.0) * px));
#endif
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        o_Color = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (at(v_UV + dir * (1.0 / 3.0 - 0.5)) + at(v_UV + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = a * 0.5 + 0.25 * (at(v_UV - dir * 0.5) + at(v_UV + dir * 0.5));
    float lb = luma(b);
    o_Color = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// Returns the text as a JSON string literal, with its surrounding quotes. Newlines and double
// quotes are the characters it escapes; a backslash or another control character passes through
// unchanged, so the shader sources given to it must not contain any.
std::string JsonEscaped(const std::string& text) {
    std::string escaped;
    for (char ch : text) {
        if (ch == '\n') escaped += "\\n";
        else if (ch == '"') escaped += "\\\"";
        else escaped += ch;
    }
    return "\"" + escaped + "\"";
}

// Always shares the default branch, so a value outside the enum also gives a comparison that
// passes.
GLenum GlCompare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::LEqual: return GL_LEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::GEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// Reused between uploads to save an allocation for each array uniform. The GL copies the data
// during the glUniform call, so the contents need not outlive it.
std::vector<float> g_scratch;

// The uniform's GL type picks the branch, not the type of the stored value, so a value of a
// different kind is converted or replaced by a default. The program must already be in use,
// because glUniform calls act on the current program.
void UploadValue(const UniformSlot& s, const MaterialValue* v, const ShaderProperty* decl) {
    static const MaterialValue kZero;
    // With neither a stored value nor a declared default, the uniform is still written. Uniforms
    // persist in the program, so skipping it would leave the value of the previous item.
    if (!v) v = &kZero;
    switch (s.glType) {
        case GL_FLOAT:
            if (s.size > 1) {
                // The full array length is sent, padded with zeros. A list of 3 floats for a
                // uniform of 8 fills the first 3 and clears the other 5, so nothing is left from a
                // longer list; surplus entries are dropped.
                g_scratch.assign(size_t(s.size), 0.0f);
                const size_t n = std::min(v->floats.size(), size_t(s.size));
                std::copy(v->floats.begin(), v->floats.begin() + long(n), g_scratch.begin());
                glUniform1fv(s.location, s.size, g_scratch.data());
            } else {
                glUniform1f(s.location, v->type == ShaderPropertyType::Int ? float(v->i)
                                        : v->type == ShaderPropertyType::FloatArray && !v->floats.empty()
                                            ? v->floats[0]
                                            : v->f);
            }
            break;
        case GL_INT:
        case GL_BOOL:
            // A float value is cut towards zero, so 2.9 arrives as 2.
            glUniform1i(s.location, v->type == ShaderPropertyType::Float ? int(v->f) : v->i);
            break;
        case GL_FLOAT_VEC2: glUniform2f(s.location, v->v.x, v->v.y); break;
        case GL_FLOAT_VEC3: glUniform3f(s.location, v->v.x, v->v.y, v->v.z); break;
        case GL_FLOAT_VEC4:
            // A VectorArray value takes this branch even for a uniform of size 1, because its data
            // is in vectors and not in v.
            if (s.size > 1 || v->type == ShaderPropertyType::VectorArray) {
                g_scratch.assign(size_t(s.size) * 4, 0.0f);
                const size_t n = std::min(v->vectors.size(), size_t(s.size));
                if (n) std::memcpy(g_scratch.data(), v->vectors.data(), n * sizeof(Vector4));
                glUniform4fv(s.location, s.size, g_scratch.data());
            } else {
                glUniform4f(s.location, v->v.x, v->v.y, v->v.z, v->v.w);
            }
            break;
        case GL_FLOAT_MAT4: {
            // A value of any other type gives the identity, not a zero matrix that would collapse
            // whatever it transforms.
            const Matrix4x4 m = v->type == ShaderPropertyType::Matrix ? v->m : Matrix4x4::identity;
            glUniformMatrix4fv(s.location, 1, GL_FALSE, m.m);
            break;
        }
        case GL_SAMPLER_2D: {
            Texture* t = v->texture.get();
            std::shared_ptr<Texture2D> fallback;
            // A cube texture cannot be bound to the 2D target, so it is treated like a missing
            // one. The declared default name is used, or "white" if there is none; fallback holds
            // a reference until the bind is done.
            if (!t || t->isCube()) {
                fallback = Texture2D::Builtin(decl && !decl->defaultTexture.empty() ? decl->defaultTexture : "white");
                t = fallback.get();
            }
            glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
            unsigned name = t->NativeTexture();
            glBindTexture(GL_TEXTURE_2D, name);
            break;
        }
        case GL_SAMPLER_CUBE: {
            Texture* t = v->texture.get();
            glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
            // Without a cube texture of its own, the sampler reads the scene's environment.
            unsigned name = t && t->isCube() ? t->NativeTexture() : g_globals.environmentTexture;
            glBindTexture(GL_TEXTURE_CUBE_MAP, name);
            break;
        }
        default: break;
    }
}

// Uniform values stay in the program object, so they need to be sent only once per serial. If ten
// items share a program and the serial does not move, the first uploads and the other nine return
// at once. The program must be current when this is called.
void SetGlobals(ShaderProgram& p) {
    if (p.cameraSerial == g_globals.serial) return;
    p.cameraSerial = g_globals.serial;
    const FrameGlobals& g = g_globals;
    // A location of -1 means that the linked program has no such active uniform, and the helpers
    // skip it.
    auto m4 = [](int loc, const Matrix4x4& m) {
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
    };
    auto v4 = [](int loc, Vector4 v) {
        if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
    };
    auto v3 = [](int loc, Vector3 v) {
        if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
    };
    m4(p.view, g.view);
    m4(p.projection, g.projection);
    m4(p.viewProjection, g.viewProjection);
    m4(p.inverseView, g.inverseView);
    m4(p.inverseViewProjection, g.inverseViewProjection);
    v3(p.cameraPosition, g.cameraPosition);
    v4(p.projectionParams, g.projectionParams);
    v4(p.screenParams, g.screenParams);
    v4(p.time, g.time);
    v3(p.lightDirection, g.lightDirection);
    v3(p.lightColor, g.lightColor);
    m4(p.shadowMatrix, g.shadowMatrix);
    v4(p.shadowParams, g.shadowParams);
    if (p.ambientMode >= 0) glUniform1i(p.ambientMode, g.ambientMode);
    v3(p.ambientSky, g.ambientSky);
    v3(p.ambientEquator, g.ambientEquator);
    v3(p.ambientGround, g.ambientGround);
    v4(p.environmentParams, g.environmentParams);
    if (p.hasCameraDepth >= 0) glUniform1i(p.hasCameraDepth, g.cameraDepthTexture ? 1 : 0);
}

// Runs for each item, unlike the globals. The inverse is computed only when the program uses it or
// the normal matrix.
void SetModel(ShaderProgram& p, const Matrix4x4& model) {
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
    if (p.modelInverse >= 0 || p.normalMatrix >= 0) {
        // Normals need the inverse transpose to stay perpendicular under uneven scaling. With a
        // scale of 2 along x, the tangent (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes
        // (0.5,1,0); their dot product is still 0. Writing the inverse row by row into a
        // column-major upload does the transposing.
        const Matrix4x4 inv = model.Inverse();
        if (p.modelInverse >= 0) glUniformMatrix4fv(p.modelInverse, 1, GL_FALSE, inv.m);
        if (p.normalMatrix >= 0) {
            // Inverse transpose of the upper 3x3.
            float n[9] = {inv(0, 0), inv(0, 1), inv(0, 2), inv(1, 0), inv(1, 1), inv(1, 2), inv(2, 0), inv(2, 1), inv(2, 2)};
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, n);
        }
    }
}

// Bound again for each draw, whatever the serial says, because texture units belong to the context
// and not to the program.
void BindGlobalTextures() {
    glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
    // The unit is selected before the fallback is asked for: making the fallback binds it to the
    // active unit, which would otherwise be one holding another texture.
    glBindTexture(GL_TEXTURE_2D, g_globals.shadowTexture ? g_globals.shadowTexture : FallbackShadowTexture());
    glActiveTexture(GL_TEXTURE0 + kEnvironmentUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_globals.environmentTexture);
    glActiveTexture(GL_TEXTURE0 + kCameraDepthUnit);
    glBindTexture(GL_TEXTURE_2D, g_globals.cameraDepthTexture ? g_globals.cameraDepthTexture : FallbackDepthTexture());
}

// The skinned item's bone matrices into the shared bones buffer (made again when the
// context was), bound at the bones' binding point.
void UploadBones(const std::vector<Matrix4x4>& bones) {
    if (!g_bonesUbo || g_bonesGen != RenderGL::ContextGeneration()) {
        glGenBuffers(1, &g_bonesUbo);
        g_bonesGen = RenderGL::ContextGeneration();
    }
    glBindBuffer(GL_UNIFORM_BUFFER, g_bonesUbo);
    // Bones beyond kMaxBones are dropped, so vertices that refer to them find no matrix from this
    // item.
    const size_t n = std::min(bones.size(), size_t(kMaxBones));
    // Passing no data gives the buffer fresh storage, so draws already queued keep the matrices
    // they were issued with. The full kMaxBones size is reserved even for fewer bones, so that the
    // buffer covers a block declared with that many.
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(kMaxBones * sizeof(Matrix4x4)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(n * sizeof(Matrix4x4)), bones.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, kBonesBinding, g_bonesUbo);
}

}  // namespace

FrameGlobals& Globals() { return g_globals; }
// Must follow writes made through Globals(); a program that has already seen the current serial
// would otherwise go on drawing with its old uniforms.
void GlobalsChanged() { ++g_globals.serial; }

// Derives the product, the inverses and the camera position together, so they cannot disagree, and
// bumps the serial once at the end.
void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
    g_globals.view = view;
    g_globals.projection = projection;
    // Matrices act on column vectors, so the view is applied first and the projection second.
    g_globals.viewProjection = projection * view;
    g_globals.inverseView = view.Inverse();
    g_globals.inverseViewProjection = g_globals.viewProjection.Inverse();
    g_globals.cameraPosition = g_globals.inverseView.GetPosition();
    GlobalsChanged();
}

void InvalidateStateCache() { g_state.valid = false; }

// Compares field by field with the cached state and calls the GL only for differences. This holds
// as long as the cache matches the context, which direct GL calls elsewhere can break.
void ApplyState(const RenderState& s) {
    const bool all = !g_state.valid;
    RenderState& c = g_state.s;
    if (all || c.blend != s.blend) {
        switch (s.blend) {
            case BlendMode::Off: glDisable(GL_BLEND); break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that the target's coverage builds up correctly. A
                // source alpha of 0.5 over a target alpha of 1 gives 0.5 + 1 * 0.5 = 1; using the
                // source alpha as its own factor would give 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                break;
            case BlendMode::Multiply:
                glEnable(GL_BLEND);
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                break;
        }
    }
    if (all || c.zTest != s.zTest) {
        // Always is done by switching the test off, which in OpenGL stops depth writes as well.
        // The built-in passes that use Always also have zWrite off.
        if (s.zTest == CompareFunction::Always) glDisable(GL_DEPTH_TEST);
        else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(s.zTest));
        }
    }
    if (all || c.zWrite != s.zWrite) glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (all || c.cull != s.cull) {
        if (s.cull == CullMode::Off) glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    if (all || c.colorMask != s.colorMask) {
        const GLboolean m = s.colorMask ? GL_TRUE : GL_FALSE;
        glColorMask(m, m, m, m);
    }
    c = s;
    g_state.valid = true;
}

// Also returns false for a null pass, an item without a mesh and a mesh that cannot be bound. In
// the last case the program, state and uniforms have already been changed.
bool Draw(const DrawItem& item, ShaderPass* pass) {
    if (!pass || !item.mesh) return false;
    const bool skinned = item.bones && !item.bones->empty();
    ShaderProgram* p = pass->Program(skinned);
    if (!p) return false;
    glUseProgram(p->program);
    ApplyState(pass->state());
    SetGlobals(*p);
    SetModel(*p, item.model);
    BindGlobalTextures();
    const Shader* shader = item.material ? item.material->shader().get() : nullptr;
    for (const UniformSlot& s : p->slots) {
        // The first source that has the property wins: the item's block, then the material, then
        // the default declared in the shader. If a block sets a colour that the material also
        // sets, this item uses the block's and the material itself is untouched.
        const MaterialValue* v = nullptr;
        if (item.block) v = item.block->sheet().Find(s.propId);
        if (!v && item.material) v = item.material->sheet().Find(s.propId);
        const ShaderProperty* decl = shader ? shader->FindProperty(s.propId) : nullptr;
        if (!v && decl) v = &decl->defaultValue;
        UploadValue(s, v, decl);
    }
    // The skinned program may have no active bones block, and then there is nothing to bind the
    // buffer for.
    if (skinned && p->bonesBlock >= 0) UploadBones(*item.bones);
    if (!item.mesh->Bind()) return false;
    item.mesh->DrawSubMesh(item.subMesh);
    return true;
}

// Skips the material values and the global textures, which the built-in depth program does not
// read: its fragment shader is empty.
bool DrawDepthOnly(const DrawItem& item, const ShaderPass& pass) {
    ShaderPass* depth = BuiltinPass(Builtin::ShadowDepth);
    if (!depth || !item.mesh) return false;
    const bool skinned = item.bones && !item.bones->empty();
    ShaderProgram* p = depth->Program(skinned);
    if (!p) return false;
    glUseProgram(p->program);
    // Works on a copy, so the shared built-in pass keeps its own state. Culling and depth test
    // come from the later pass; the colour mask and depth writing stay those of the depth pass.
    RenderState s = depth->state();
    s.cull = pass.state().cull;
    s.zTest = pass.state().zTest;
    ApplyState(s);
    SetGlobals(*p);
    SetModel(*p, item.model);
    if (skinned && p->bonesBlock >= 0) UploadBones(*item.bones);
    if (!item.mesh->Bind()) return false;
    item.mesh->DrawSubMesh(item.subMesh);
    return true;
}

Target CurrentTarget() { return g_current; }
void SetDefaultTarget(Target t) { g_defaultTarget = t; }

// Besides binding, records the target for CurrentTarget and updates the screen size in the
// globals, so programs upload them again at their next draw. Framebuffers bound directly through
// the GL bypass this.
Target BindTarget(RenderTexture* rt) {
    Target t = g_defaultTarget;
    if (rt) {
        unsigned fbo = rt->NativeFramebuffer();
        // A render texture that yields no framebuffer leaves the default target selected, so
        // drawing then goes there.
        if (fbo) t = {fbo, rt->width(), rt->height()};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.width, t.height);
    g_current = t;
    FrameGlobals& g = g_globals;
    // Holds the size and its reciprocals: a 1920 x 1080 target gives about (1920, 1080, 0.00052,
    // 0.00093), whose last two parts are the size of a pixel in UV units.
    g.screenParams = {float(t.width), float(t.height), 1.0f / float(t.width), 1.0f / float(t.height)};
    GlobalsChanged();
    return t;
}

// Acts on whatever framebuffer is bound. Stencil is cleared together with depth, and with both
// flags off no clear is issued.
void Clear(bool depth, bool color, Color c, float depthValue) {
    GLbitfield bits = 0;
    if (color) {
        // glClear obeys the write masks, so a mask left off by an earlier pass would make the
        // clear do nothing. Depth needs the same below.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(depthValue);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    // The masks were changed behind the cache's back, so the next ApplyState has to set everything
    // again.
    InvalidateStateCache();
}

ShaderProgram* BuiltinProgram(Builtin which) {
    ShaderPass* pass = BuiltinPass(which);
    return pass ? pass->Program(false) : nullptr;
}

// Parses the shader on first use and keeps it until ReleaseBuiltins. A failed parse leaves the
// entry empty, so the next request tries, and logs, again.
ShaderPass* BuiltinPass(Builtin which) {
    auto& sh = g_builtins[int(which)];
    if (!sh) {
        std::string json = kBuiltinJson[int(which)], error;
        // Replaces one occurrence, and does nothing when the marker is absent. The markers include
        // their JSON quotes because JsonEscaped supplies new ones; the closing quote also keeps
        // "@FXAA" from matching the start of "@FXAA_ENCODED".
        auto substitute = [&json](const std::string& marker, const std::string& text) {
            const size_t at = json.find(marker);
            if (at != std::string::npos) json.replace(at, marker.size(), JsonEscaped(text));
        };
        substitute("\"@FS\"", kFullscreenVS);
        // Both anti-aliasing variants share one source, and the define placed in front of it
        // selects the branches for stored display values.
        substitute("\"@FXAA_ENCODED\"", std::string("#define SOURCE_ENCODED\n") + kFxaaFS);
        substitute("\"@FXAA\"", kFxaaFS);
        sh = Shader::Parse(json, "", "built-in shader", error);
        if (!sh) {
            Log::Error("[Render] " + error);
            return nullptr;
        }
    }
    return sh->pass(0);
}

// The vertices come from the shader, but a core profile context still refuses to draw without a
// vertex array object, so an empty one is bound. Program, state and framebuffer are the caller's
// to set first.
void DrawFullscreenTriangle() {
    if (!g_emptyVao || g_emptyVaoGen != RenderGL::ContextGeneration()) {
        glGenVertexArrays(1, &g_emptyVao);
        g_emptyVaoGen = RenderGL::ContextGeneration();
    }
    glBindVertexArray(g_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

namespace {
// A bilinear, clamped sampler that reads an sRGB texture's stored values; 0 when the
// GL cannot skip the decoding.
unsigned UndecodedSampler() {
    if (g_undecodedSampler && g_undecodedSamplerGen == RenderGL::ContextGeneration()) return g_undecodedSampler;
    // Asks for the extension once per context. An unsupported result is remembered too, so later
    // calls return 0 without another query.
    if (!g_undecodedChecked || g_undecodedSamplerGen != RenderGL::ContextGeneration()) {
        g_undecodedChecked = true;
        g_undecodedSamplerGen = RenderGL::ContextGeneration();
        g_undecodedSupported = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
        g_undecodedSampler = 0;
    }
    if (!g_undecodedSupported) return 0;
    glGenSamplers(1, &g_undecodedSampler);
    glSamplerParameteri(g_undecodedSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(g_undecodedSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(g_undecodedSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_undecodedSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_undecodedSampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return g_undecodedSampler;
}
}  // namespace

// Draws into the framebuffer and viewport that the caller has bound. When toScreen is false, the
// source is copied as sampled, and fxaa and sRGBSource have no effect.
void BlitTexture(unsigned texture, bool toScreen, bool fxaa, bool sRGBSource) {
    // The stored (display) values of an sRGB source are read through a sampler that
    // skips the decoding; without that extension the source is decoded and encoded
    // again like a linear one.
    unsigned undecoded = toScreen && sRGBSource ? UndecodedSampler() : 0;
    const Builtin which = !toScreen     ? Builtin::Copy
                          : undecoded ? (fxaa ? Builtin::BlitEncodedToScreenFxaa : Builtin::BlitEncodedToScreen)
                                      : (fxaa ? Builtin::BlitToScreenFxaa : Builtin::BlitToScreen);
    ShaderProgram* p = BuiltinProgram(which);
    if (!p) return;
    glUseProgram(p->program);
    RenderState s;
    s.zTest = CompareFunction::Always;
    s.zWrite = false;
    s.cull = CullMode::Off;
    ApplyState(s);
    int unit = -1;
    for (auto& slot : p->slots)
        if (slot.unit >= 0) {
            unit = slot.unit;
            glActiveTexture(GLenum(GL_TEXTURE0 + slot.unit));
            glBindTexture(GL_TEXTURE_2D, texture);
        }
    // If the program has no texture slot, there is no unit to bind the sampler to.
    if (unit < 0) undecoded = 0;
    if (undecoded) glBindSampler(GLuint(unit), undecoded);
    DrawFullscreenTriangle();
    // A sampler object overrides the parameters of whatever texture is on its unit, so leaving it
    // bound would change the filtering, wrapping and decoding of later draws.
    if (undecoded) glBindSampler(GLuint(unit), 0);
}

void DrawSky() {
    ShaderProgram* p = BuiltinProgram(Builtin::Sky);
    if (!p) return;
    glUseProgram(p->program);
    RenderState s;
    // The sky's vertices lie at depth 1, the far plane. LEqual lets them pass where depth still
    // has its cleared value of 1 and rejects them behind nearer geometry; Less would reject them
    // everywhere.
    s.zTest = CompareFunction::LEqual;
    s.zWrite = false;
    s.cull = CullMode::Off;
    ApplyState(s);
    SetGlobals(*p);
    // The settings hold display colours, which are made linear here because the shader mixes them
    // as linear light.
    auto setColor = [&](const char* name, Color c) {
        GLint loc = glGetUniformLocation(p->program, name);
        Color l = c.linear();
        if (loc >= 0) glUniform3f(loc, l.r, l.g, l.b);
    };
    setColor("_SkyTop", RenderSettings::skyTopColor);
    setColor("_SkyHorizon", RenderSettings::skyHorizonColor);
    setColor("_SkyBottom", RenderSettings::skyBottomColor);
    GLint useCube = glGetUniformLocation(p->program, "_UseCube");
    const bool cube = RenderSettings::skyboxCubemap != nullptr;
    if (useCube >= 0) glUniform1i(useCube, cube ? 1 : 0);
    for (auto& slot : p->slots)
        if (slot.unit >= 0) {
            glActiveTexture(GLenum(GL_TEXTURE0 + slot.unit));
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? RenderSettings::skyboxCubemap->NativeTexture()
                                                    : g_globals.environmentTexture);
        }
    BindGlobalTextures();
    DrawFullscreenTriangle();
}

namespace {
// A 1x1 depth texture at the far plane, bound where no real depth exists; the
// shadow variant compares, so every lookup reads as lit.
unsigned DepthFallback(unsigned& tex, unsigned& generation, bool compare) {
    if (tex && generation == RenderGL::ContextGeneration()) return tex;
    glGenTextures(1, &tex);
    generation = RenderGL::ContextGeneration();
    glBindTexture(GL_TEXTURE_2D, tex);
    float one = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    // The default minifying filter expects mipmaps, and this texture has one level, so it would be
    // incomplete without a filter set here.
    const GLint filter = compare ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (compare) {
        // The lookup returns 1 where the reference depth is at most the stored one. A reference of
        // 0.7 against the stored 1.0 passes, hence lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return tex;
}
}  // namespace

unsigned FallbackShadowTexture() { return DepthFallback(g_shadowFallback, g_shadowFallbackGen, true); }

unsigned FallbackDepthTexture() { return DepthFallback(g_depthFallback, g_depthFallbackGen, false); }

// Must run while the context still exists if the GL objects are to be deleted. Names from an
// earlier generation are only forgotten, since deleting them here could hit unrelated objects of
// the present context.
void ReleaseBuiltins() {
    for (auto& b : g_builtins) b.reset();
    if (RenderGL::HasContext()) {
        if (g_emptyVao && g_emptyVaoGen == RenderGL::ContextGeneration()) glDeleteVertexArrays(1, &g_emptyVao);
        if (g_bonesUbo && g_bonesGen == RenderGL::ContextGeneration()) glDeleteBuffers(1, &g_bonesUbo);
        if (g_shadowFallback && g_shadowFallbackGen == RenderGL::ContextGeneration())
            glDeleteTextures(1, &g_shadowFallback);
        if (g_depthFallback && g_depthFallbackGen == RenderGL::ContextGeneration())
            glDeleteTextures(1, &g_depthFallback);
        if (g_undecodedSampler && g_undecodedSamplerGen == RenderGL::ContextGeneration())
            glDeleteSamplers(1, &g_undecodedSampler);
    }
    g_emptyVao = g_bonesUbo = g_shadowFallback = g_depthFallback = g_undecodedSampler = 0;
    g_undecodedChecked = false;
    g_state.valid = false;
    g_globals = FrameGlobals{};
}

}  // namespace Engine::RenderCore
