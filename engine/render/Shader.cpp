/*
 * Turns a JSON shader description into passes of GLSL text and compiles each pass when a draw
 * first asks for it. Shader::Parse checks the description, pastes in included files and keeps the
 * text without touching the GL, so shaders load with no graphics context. ShaderPass::Program
 * later wraps that text in the shared prelude and has ShaderProgram::Build compile it, once plain
 * and once skinned. Build then asks the GL which uniforms are in use and sorts them into engine
 * values, fixed texture units and material slots. Slots, declared properties and callers meet
 * through one process-wide table of property ids, which PropertyToID fills and which needs outside
 * ordering if several threads add names.
 */
#include "engine/render/Shader.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/core/JsonUtil.h"
#include "engine/core/Log.h"
#include "engine/render/GL.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/ShaderProgram.h"

namespace Engine {

namespace {

// Pasted into both stages of each program, ahead of the shader's own text. Attribute locations 0
// to 6 are a contract with whatever sets up the vertex arrays. A new plain uniform also needs a
// row in Build's table, and a new sampler a fixed unit there, or Build takes it for a material
// property. In the shadow parameters, w below 0.5 turns shadows off, z pushes the point along its
// normal, y is the depth bias and x the strength: with x = 0.8 and all four taps dark, the result
// is mix(1, 0, 0.8) = 0.2.
const char* kPrelude = R"GLSL(
uniform mat4 u_Model;
uniform mat4 u_ModelInverse;
uniform mat3 u_NormalMatrix;
uniform mat4 u_View;
uniform mat4 u_Projection;
uniform mat4 u_ViewProjection;
uniform mat4 u_InverseView;
uniform mat4 u_InverseViewProjection;
uniform vec3 u_CameraPosition;
uniform vec4 u_ProjectionParams;
uniform vec4 u_ScreenParams;
uniform vec4 u_Time;
uniform vec3 u_MainLightDirection;
uniform vec3 u_MainLightColor;
uniform mat4 u_MainLightShadowMatrix;
uniform vec4 u_MainLightShadowParams;
uniform sampler2DShadow u_MainLightShadowMap;
uniform int u_AmbientMode;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientEquator;
uniform vec3 u_AmbientGround;
uniform samplerCube u_EnvironmentCube;
uniform vec4 u_EnvironmentParams;
#define ENGINE_HAS_CAMERA_DEPTH_TEXTURE 1
uniform sampler2D u_CameraDepthTexture;
uniform int u_HasCameraDepthTexture;
#ifdef ENGINE_VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 a_Tangent;
layout(location = 5) in vec4 a_BoneIndices;
layout(location = 6) in vec4 a_BoneWeights;
#ifdef ENGINE_SKINNED
layout(std140) uniform EngineBones { mat4 u_Bones[128]; };
#endif
void Engine_Skin(inout vec3 position, inout vec3 normal) {
#ifdef ENGINE_SKINNED
    mat4 skin = u_Bones[int(a_BoneIndices.x)] * a_BoneWeights.x + u_Bones[int(a_BoneIndices.y)] * a_BoneWeights.y +
                u_Bones[int(a_BoneIndices.z)] * a_BoneWeights.z + u_Bones[int(a_BoneIndices.w)] * a_BoneWeights.w;
    position = (skin * vec4(position, 1.0)).xyz;
    normal = mat3(skin) * normal;
#endif
}
#endif
#ifdef ENGINE_FRAGMENT
float Engine_MainLightShadow(vec3 worldPos, vec3 worldNormal) {
    if (u_MainLightShadowParams.w < 0.5) return 1.0;
    vec4 s = u_MainLightShadowMatrix * vec4(worldPos + worldNormal * u_MainLightShadowParams.z, 1.0);
    s.xyz /= s.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    // Four hardware-filtered taps (each compares and blends a 2 x 2 block of texels)
    // at the corners of a square of 1.5 texels: a smooth 4 x 4-texel penumbra, close
    // to a 3 x 3 grid of taps at less than half of its cost per pixel.
    vec2 texel = 0.75 / vec2(textureSize(u_MainLightShadowMap, 0));
    float z = s.z - u_MainLightShadowParams.y;
    float lit = texture(u_MainLightShadowMap, vec3(s.xy + vec2(-texel.x, -texel.y), z)) +
                texture(u_MainLightShadowMap, vec3(s.xy + vec2(texel.x, -texel.y), z)) +
                texture(u_MainLightShadowMap, vec3(s.xy + vec2(-texel.x, texel.y), z)) +
                texture(u_MainLightShadowMap, vec3(s.xy + vec2(texel.x, texel.y), z));
    return mix(1.0, lit * 0.25, u_MainLightShadowParams.x);
}
vec3 Engine_Ambient(vec3 n) {
    if (u_AmbientMode == 2)
        return textureLod(u_EnvironmentCube, n, max(u_EnvironmentParams.y - 2.0, 0.0)).rgb * u_EnvironmentParams.z;
    if (u_AmbientMode == 1) {
        vec3 c = n.y >= 0.0 ? mix(u_AmbientEquator, u_AmbientSky, n.y) : mix(u_AmbientEquator, u_AmbientGround, -n.y);
        return c * u_EnvironmentParams.z;
    }
    return u_AmbientSky * u_EnvironmentParams.z;
}
vec3 Engine_Environment(vec3 dir, float roughness) {
    float lod = clamp(roughness, 0.0, 1.0) * max(u_EnvironmentParams.y - 1.0, 0.0);
    return textureLod(u_EnvironmentCube, dir, lod).rgb * u_EnvironmentParams.x;
}
float Engine_DepthOf(vec3 worldPos) {
    vec4 c = u_ViewProjection * vec4(worldPos, 1.0);
    float z = c.z / c.w;
    return (gl_DepthRange.diff * z + gl_DepthRange.near + gl_DepthRange.far) * 0.5;
}
#endif
)GLSL";

// Transparent hashing: lookups by string_view build no temporary string.
struct PropertyNameHash {
    using is_transparent = void;
    // Stored std::string keys convert to string_view here, so a stored name and a looked-up one
    // hash the same way.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PropertyIdMap = std::unordered_map<std::string, int, PropertyNameHash, std::equal_to<>>;
// A function-local static is built on the first call, so an id can be requested while other
// globals are still being initialized.
PropertyIdMap& PropertyIds() {
    static PropertyIdMap ids;
    return ids;
}
// Indexed by id. Slot 0 is occupied from the start, so the first registered name gets id 1, and
// IDToName answers with slot 0 for ids it does not know.
std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names{""};
    return names;
}

// Binary mode keeps the bytes as they are on disk. Returns false only when the file cannot be
// opened; an empty file succeeds with empty text.
bool ReadText(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Expands `#include "file"` lines, looking next to the including file, then under the shader root.
bool ExpandIncludes(const std::string& source, const std::string& dir, const std::string& display,
                    std::string& out, std::string& error, int depth = 0) {
    // The top-level text is depth 0, so eight nested levels pass and the ninth fails. This is also
    // what ends a file that includes itself, as nothing remembers which files were already pasted:
    // a file included twice appears twice.
    if (depth > 8) {
        error = display + ": includes nest too deep";
        return false;
    }
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first non-blank characters of a line count. An #include behind // is left
        // alone, but one inside a block comment or a false #if is still expanded, since this runs
        // before any GLSL preprocessing.
        size_t p = line.find_first_not_of(" \t");
        if (p != std::string::npos && line.compare(p, 8, "#include") == 0) {
            // q1 is npos when either quote is missing, so one test covers both. For #include
            // "a.glsl" the quotes are at 9 and 16, and the name is the 16 - 9 - 1 = 6 characters
            // from 10.
            size_t q0 = line.find('"', p), q1 = q0 == std::string::npos ? q0 : line.find('"', q0 + 1);
            if (q1 == std::string::npos) {
                error = display + ": malformed #include line: " + line;
                return false;
            }
            const std::string name = line.substr(q0 + 1, q1 - q0 - 1);
            std::string found;
            // The order matters: a file in dir hides one of the same name under the shared shader
            // folder.
            for (const std::string& base : {dir, RenderAssets::Root() + "/Shaders"}) {
                std::filesystem::path cand = std::filesystem::path(base) / name;
                if (std::filesystem::is_regular_file(cand)) {
                    found = cand.string();
                    break;
                }
            }
            std::string text;
            if (found.empty() || !ReadText(found, text)) {
                error = display + ": cannot find the included file \"" + name + "\"";
                return false;
            }
            // The nested call appends straight to out and searches from the found file's own
            // folder, so an included file can name its neighbours. It also reports its errors
            // under the included name.
            if (!ExpandIncludes(text, std::filesystem::path(found).parent_path().string(), name, out, error, depth + 1))
                return false;
            out += "\n";
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

// The result is the position in names, which callers cast straight to an enum, so each list must
// keep the order of its enum's values: "LEqual" in the zTest list gives 3. Matching is
// case-sensitive, and out is left alone on failure.
bool ParseEnum(const nlohmann::json& j, std::initializer_list<const char*> names, int& out) {
    if (!j.is_string()) return false;
    int i = 0;
    for (const char* n : names) {
        if (j.get<std::string>() == n) {
            out = i;
            return true;
        }
        ++i;
    }
    return false;
}

// Accepts a whole number, taken as it is, or a queue name with an optional signed offset.
// "Transparent+10" has its sign at index 11, so the offset is 10 and the name left to look up is
// "Transparent".
bool ParseQueue(const nlohmann::json& j, int& out) {
    if (j.is_number_integer()) {
        out = j.get<int>();
        return true;
    }
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    int offset = 0;
    size_t sign = s.find_first_of("+-");
    if (sign != std::string::npos) {
        // stoi throws both when no digits follow the sign and when the number does not fit an int;
        // either way the queue is rejected.
        try {
            offset = std::stoi(s.substr(sign));
        } catch (...) {
            return false;
        }
        s = s.substr(0, sign);
    }
    static const std::map<std::string, int> named = {{"Background", RenderQueue::Background},
                                                     {"Geometry", RenderQueue::Geometry},
                                                     {"AlphaTest", RenderQueue::AlphaTest},
                                                     {"Transparent", RenderQueue::Transparent},
                                                     {"Overlay", RenderQueue::Overlay}};
    auto it = named.find(s);
    if (it == named.end()) return false;
    out = it->second + offset;
    return true;
}

// A lone number fills x and leaves the rest 0; an array of 2 to 4 numbers fills from x on, so
// [0.5, 0.25] gives (0.5, 0.25, 0, 0). out is written only on success, which lets the caller put
// its default there beforehand.
bool ReadVector4(const nlohmann::json& j, Vector4& out) {
    if (j.is_number()) {
        out = {j.get<float>(), 0, 0, 0};
        return true;
    }
    if (!j.is_array() || j.size() < 2 || j.size() > 4) return false;
    float v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Shaders and programs have separate log queries, and the flag picks the pair to call.
std::string ShaderLog(GLuint obj, bool program) {
    GLint len = 0;
    if (program) glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len);
    else glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
    // At least one byte is allocated, as the GL reports length 0 when there is no log. The
    // reported length includes the terminating zero, which is trimmed below along with trailing
    // newlines.
    std::string log(size_t(std::max(len, 1)), '\0');
    if (program) glGetProgramInfoLog(obj, len, nullptr, log.data());
    else glGetShaderInfoLog(obj, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// "#version 330 core", the source's #extension lines, the defines, the prelude, then the rest.
std::string Assemble(const std::string& source, const std::vector<std::string>& defines, bool vertex, bool skinned) {
    // GLSL wants #version first and #extension ahead of ordinary code, and the prelude is ordinary
    // code. So the text is built in two parts, and the source's #extension lines move up into
    // head.
    std::string head = "#version 330 core\n", body;
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t p = line.find_first_not_of(" \t");
        if (p != std::string::npos && line.compare(p, 10, "#extension") == 0) {
            head += line + "\n";
            body += "\n";
        } else if (p != std::string::npos && line.compare(p, 8, "#version") == 0) {
            // The source's own version is dropped, because head already sets one and a second
            // #version would not compile.
            body += "\n";
        } else {
            body += line + "\n";
        }
    }
    // Defines come before the prelude, so they apply to it as well as to the source. An entry is
    // pasted as written: "NAME" defines an empty macro, "NAME 2" one with a value.
    for (auto& d : defines) head += "#define " + d + "\n";
    head += vertex ? "#define ENGINE_VERTEX 1\n" : "#define ENGINE_FRAGMENT 1\n";
    if (skinned) head += "#define ENGINE_SKINNED 1\n";
    head += kPrelude;
    // Restarts the count after the prelude, so error lines refer to the source with its includes
    // already expanded.
    head += "#line 1\n";
    return head + body;
}

}  // namespace

// ---- ShaderProgram ----

ShaderProgram::~ShaderProgram() {
    // A program name means something only in the context that made it. After the context is
    // remade, the same number may belong to another program, so an old one is dropped without a GL
    // call.
    if (program && generation == RenderGL::ContextGeneration() && RenderGL::HasContext()) glDeleteProgram(program);
}

bool ShaderProgram::Valid() const { return program && generation == RenderGL::ContextGeneration(); }

// Needs a current context. On false, error says which step failed: a stage, the link or the
// texture limit. In the last case program stays set, and the destructor deletes it.
bool ShaderProgram::Build(const std::string& vs, const std::string& fs, std::string& error) {
    auto compile = [&](GLenum stage, const std::string& src, const char* what) -> GLuint {
        GLuint s = glCreateShader(stage);
        const char* p = src.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            error = std::string(what) + " stage: " + ShaderLog(s, false);
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs, "vertex");
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, "fragment");
    if (!f) {
        // The vertex shader has already compiled and belongs to no program yet, so it has to be
        // released by hand.
        glDeleteShader(v);
        return false;
    }
    program = glCreateProgram();
    generation = RenderGL::ContextGeneration();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Attached shaders are only marked here; the GL frees them once the program itself is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "link: " + ShaderLog(program, true);
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    // glUniform1i writes to the program in use, so this one must be bound before the sampler units
    // are set below. It is still bound when Build returns.
    glUseProgram(program);
    // Pairs each engine uniform with the member that receives its location. A uniform the shader
    // does not use is not reported by the GL, and its member keeps the value it had.
    struct Std {
        const char* name;
        int* loc;
    } standard[] = {{"u_Model", &model},
                    {"u_ModelInverse", &modelInverse},
                    {"u_NormalMatrix", &normalMatrix},
                    {"u_View", &view},
                    {"u_Projection", &projection},
                    {"u_ViewProjection", &viewProjection},
                    {"u_InverseView", &inverseView},
                    {"u_InverseViewProjection", &inverseViewProjection},
                    {"u_CameraPosition", &cameraPosition},
                    {"u_ProjectionParams", &projectionParams},
                    {"u_ScreenParams", &screenParams},
                    {"u_Time", &time},
                    {"u_MainLightDirection", &lightDirection},
                    {"u_MainLightColor", &lightColor},
                    {"u_MainLightShadowMatrix", &shadowMatrix},
                    {"u_MainLightShadowParams", &shadowParams},
                    {"u_AmbientMode", &ambientMode},
                    {"u_AmbientSky", &ambientSky},
                    {"u_AmbientEquator", &ambientEquator},
                    {"u_AmbientGround", &ambientGround},
                    {"u_EnvironmentParams", &environmentParams},
                    {"u_HasCameraDepthTexture", &hasCameraDepth}};
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        // The GL reports an array by its first element, such as u_Weights[0] with size 4. Without
        // the suffix, the name gives the same property id that a material uses; the length stays
        // in size.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        if (n.find('.') != std::string::npos || n.find('[') != std::string::npos) continue;  // block members
        GLint loc = glGetUniformLocation(program, n.c_str());
        // Uniforms inside a block have no location of their own. u_Bones ends here: it lost its
        // [0] above and so passed the name test.
        if (loc < 0) continue;
        bool isStd = false;
        for (auto& s : standard)
            if (n == s.name) {
                *s.loc = loc;
                isStd = true;
            }
        // The three engine samplers get fixed units and never become slots, so materials cannot
        // replace them. The assignment is stored in the program and made once. Left at the default
        // unit 0, they would share it with the first material texture.
        if (n == "u_MainLightShadowMap") {
            glUniform1i(loc, kShadowMapUnit);
            continue;
        }
        if (n == "u_EnvironmentCube") {
            glUniform1i(loc, kEnvironmentUnit);
            continue;
        }
        if (n == "u_CameraDepthTexture") {
            glUniform1i(loc, kCameraDepthUnit);
            continue;
        }
        if (isStd || n.rfind("gl_", 0) == 0) continue;
        // What is left belongs to the material. A unit of -1 marks a slot that is not a texture.
        UniformSlot slot{Shader::PropertyToID(n), type, size, loc, -1};
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) {
            // Units are handed out from 0 in the order the GL lists the uniforms, up to
            // kMaxMaterialTextures - 1.
            if (nextUnit >= kMaxMaterialTextures) {
                error = "more than " + std::to_string(kMaxMaterialTextures) + " material textures";
                return false;
            }
            slot.unit = nextUnit++;
            glUniform1i(loc, slot.unit);
        }
        slots.push_back(slot);
    }
    // Found only when the vertex stage uses the bones, which the prelude declares for skinned
    // programs. The binding point is fixed, so the bone buffer can stay bound there while programs
    // change.
    GLuint block = glGetUniformBlockIndex(program, "EngineBones");
    if (block != GL_INVALID_INDEX) {
        bonesBlock = int(block);
        glUniformBlockBinding(program, block, kBonesBinding);
    }
    return true;
}

// ---- ShaderPass ----

ShaderPass::ShaderPass() = default;
// Defined where ShaderProgram is a complete type, which deleting the programs held in programs_
// requires.
ShaderPass::~ShaderPass() = default;

// Returns the compiled program, building it on first use, or null when it cannot be had. A missing
// context is not recorded as a failure, so a later call can still succeed. The pointer is good
// only until a context change makes a later call rebuild the slot.
ShaderProgram* ShaderPass::Program(bool skinned) {
    if (!RenderGL::HasContext()) return nullptr;
    auto& slot = programs_[skinned ? 1 : 0];
    // A failure is remembered for good, so a broken pass logs its error once instead of compiling
    // again on each draw. A new context does not clear it.
    if (slot && slot->failed) return nullptr;
    if (slot && slot->Valid()) return slot.get();
    // Reached on first use or when the stored program is from an earlier context. Replacing it
    // runs the old destructor, which then makes no GL call.
    slot = std::make_unique<ShaderProgram>();
    std::string error;
    const std::string vs = Assemble(vertexSource_, defines_, true, skinned);
    const std::string fs = Assemble(fragmentSource_, defines_, false, skinned);
    if (!slot->Build(vs, fs, error)) {
        slot->failed = true;
        // Either variant failing marks the whole shader, though the other variant and other passes
        // can still work.
        if (shader_) shader_->hasErrors_ = true;
        Log::Error("[Shader] " + (shader_ ? shader_->display_ : std::string("?")) + ": pass \"" + name_ + "\" (" +
                   vertexFile_ + ", " + fragmentFile_ + ") does not compile: " + error);
        return nullptr;
    }
    return slot.get();
}

// ---- Shader ----

Shader::Shader() = default;
Shader::~Shader() = default;

// Looks the name up and registers it when new. Ids follow the order of first use and can differ
// between runs, so save names, not ids.
int Shader::PropertyToID(std::string_view name) {
    auto& ids = PropertyIds();
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // The id is the index the name is about to take, so it has to be read before the name is
    // appended.
    const int id = int(PropertyNames().size());
    PropertyNames().emplace_back(name);
    ids.emplace(std::string(name), id);
    return id;
}

// The reference points into the name table and holds only until PropertyToID adds another name;
// copy it to keep it longer.
const std::string& Shader::IDToName(int id) {
    auto& names = PropertyNames();
    return id > 0 && id < int(names.size()) ? names[size_t(id)] : names[0];
}

// The first pass in file order wins when several share a light mode; null when none matches.
ShaderPass* Shader::FindPass(const std::string& lightMode) {
    for (auto& p : passes_)
        if (p->lightMode_ == lightMode) return p.get();
    return nullptr;
}

bool Shader::HasPassTag(const std::string& lightMode) const {
    for (auto& p : passes_)
        if (p->lightMode_ == lightMode) return true;
    return false;
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (auto& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

// A declared size wins and needs no GL. Otherwise the unskinned programs are searched, which may
// compile passes and change the bound program. The size found there is the GL's, which can be
// shorter than the GLSL array if its tail is unused, and is 1 for a plain uniform. 0 means
// unknown, as it is for undeclared names without a context.
int Shader::ArrayCapacity(int id) {
    if (const ShaderProperty* p = FindProperty(id))
        if (p->arraySize > 0) return p->arraySize;
    for (auto& pass : passes_)
        if (ShaderProgram* prog = pass->Program(false))
            for (auto& s : prog->slots)
                if (s.propId == id) return s.size;
    return 0;
}

// Returns a complete shader, or null with error naming the spot; a half-built one is dropped on
// the way out. GLSL mistakes do not show here, only once Program compiles a pass.
std::shared_ptr<Shader> Shader::Parse(const std::string& text, const std::string& baseDir, const std::string& display,
                                      std::string& error) {
    // Checked on the raw text, before the parser builds anything from it.
    if (std::string why; !JsonUtil::CheckLimits(text, why)) {
        error = display + ": " + why;
        return nullptr;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = display + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    if (!j.is_object()) {
        error = display + ": (root): a shader is a JSON object";
        return nullptr;
    }
    auto sh = std::make_shared<Shader>();
    sh->display_ = display;
    sh->baseDir_ = baseDir;
    sh->name_ = j.value("name", display);
    // pointer is the JSON path of the offending value, such as /passes/0/zTest. The lambda returns
    // nullptr so that a check can report and leave in one statement.
    auto fail = [&](const std::string& pointer, const std::string& why) {
        error = display + ": " + pointer + ": " + why;
        return nullptr;
    };
    if (j.contains("queue") && !ParseQueue(j["queue"], sh->queue_))
        return fail("/queue", "expected a queue name (Background, Geometry, AlphaTest, Transparent, Overlay, "
                              "optionally +N) or a number");
    if (j.contains("properties")) {
        const auto& props = j["properties"];
        if (!props.is_object()) return fail("/properties", "expected an object of property declarations");
        for (auto it = props.begin(); it != props.end(); ++it) {
            const std::string ptr = "/properties/" + it.key();
            const auto& d = it.value();
            if (!d.is_object() || !d.contains("type")) return fail(ptr, "expected {\"type\": ..., \"default\": ...}");
            ShaderProperty p;
            p.name = it.key();
            p.id = PropertyToID(p.name);
            int t = 0;
            if (!ParseEnum(d["type"], {"Int", "Float", "Color", "Vector", "FloatArray", "VectorArray", "Matrix", "Texture"}, t))
                return fail(ptr + "/type",
                            "expected Int, Float, Color, Vector, FloatArray, VectorArray, Matrix or Texture");
            p.type = ShaderPropertyType(t);
            p.defaultValue.type = p.type;
            // A missing default becomes JSON null, so leaving it out and writing null both select
            // the type's own default.
            const nlohmann::json def = d.contains("default") ? d["default"] : nlohmann::json();
            switch (p.type) {
                case ShaderPropertyType::Int:
                    if (!def.is_null() && !def.is_number()) return fail(ptr + "/default", "expected a number");
                    p.defaultValue.i = def.is_number() ? def.get<int>() : 0;
                    break;
                case ShaderPropertyType::Float:
                    if (!def.is_null() && !def.is_number()) return fail(ptr + "/default", "expected a number");
                    p.defaultValue.f = def.is_number() ? def.get<float>() : 0.0f;
                    break;
                case ShaderPropertyType::Color:
                case ShaderPropertyType::Vector: {
                    Vector4 v = p.type == ShaderPropertyType::Color ? Vector4{1, 1, 1, 1} : Vector4{};
                    if (!def.is_null() && !ReadVector4(def, v))
                        return fail(ptr + "/default", "expected an array of 2 to 4 numbers");
                    if (p.type == ShaderPropertyType::Color) {
                        // ReadVector4 fills missing components with 0, which would make a
                        // three-number colour fully transparent: [1, 0.5, 0] arrives as (1, 0.5,
                        // 0, 0) and becomes (1, 0.5, 0, 1).
                        if (def.is_array() && def.size() == 3) v.w = 1;
                        // Colours are converted once here, because shading works in linear light.
                        // A Vector keeps its numbers as written, so the declared type decides
                        // whether the conversion happens.
                        v = Color::FromVector4(v).linear().ToVector4();
                    }
                    p.defaultValue.v = v;
                    break;
                }
                case ShaderPropertyType::FloatArray:
                case ShaderPropertyType::VectorArray:
                    // The size is required because ArrayCapacity answers from it before anything
                    // is compiled.
                    if (!d.contains("size") || !d["size"].is_number_integer() || d["size"].get<int>() < 1)
                        return fail(ptr + "/size", "an array property declares its size (a whole number above 0)");
                    p.arraySize = d["size"].get<int>();
                    break;
                case ShaderPropertyType::Matrix: break;
                case ShaderPropertyType::Texture:
                    // A texture default is one of a few built-in names, not a file. Both spellings
                    // of gray pass and are stored as written, so code that resolves the name must
                    // know both.
                    p.defaultTexture = def.is_string() ? def.get<std::string>() : "white";
                    if (p.defaultTexture != "white" && p.defaultTexture != "black" && p.defaultTexture != "gray" &&
                        p.defaultTexture != "grey" && p.defaultTexture != "normal" && p.defaultTexture != "clear")
                        return fail(ptr + "/default", "expected white, black, gray, normal or clear");
                    break;
            }
            sh->properties_.push_back(std::move(p));
        }
    }
    if (!j.contains("passes") || !j["passes"].is_array() || j["passes"].empty())
        return fail("/passes", "a shader needs a non-empty array of passes");
    for (size_t i = 0; i < j["passes"].size(); ++i) {
        const auto& pj = j["passes"][i];
        const std::string ptr = "/passes/" + std::to_string(i);
        if (!pj.is_object()) return fail(ptr, "a pass is an object");
        auto pass = std::make_unique<ShaderPass>();
        // A plain back pointer, used for error reports. The shader owns its passes, so it outlives
        // the pointer.
        pass->shader_ = sh.get();
        pass->name_ = pj.value("name", "Pass" + std::to_string(i));
        if (pj.contains("tags")) {
            if (!pj["tags"].is_object()) return fail(ptr + "/tags", "expected an object of string tags");
            for (auto it = pj["tags"].begin(); it != pj["tags"].end(); ++it) {
                if (!it.value().is_string()) return fail(ptr + "/tags/" + it.key(), "expected a string");
                pass->tags_[it.key()] = it.value().get<std::string>();
            }
        }
        auto lm = pass->tags_.find("LightMode");
        if (lm != pass->tags_.end()) pass->lightMode_ = lm->second;
        // Shared by the three enum keys below. Each use follows a successful ParseEnum, so no
        // value carries over from one key to the next, and an absent key leaves the state's
        // default in place.
        int v = 0;
        if (pj.contains("blend")) {
            if (!ParseEnum(pj["blend"], {"Off", "Alpha", "Premultiplied", "Additive", "Multiply"}, v))
                return fail(ptr + "/blend", "expected Off, Alpha, Premultiplied, Additive or Multiply");
            pass->state_.blend = BlendMode(v);
        }
        if (pj.contains("zTest")) {
            if (!ParseEnum(pj["zTest"], {"Never", "Less", "Equal", "LEqual", "Greater", "NotEqual", "GEqual", "Always"}, v))
                return fail(ptr + "/zTest", "expected Never, Less, Equal, LEqual, Greater, NotEqual, GEqual or Always");
            pass->state_.zTest = CompareFunction(v);
        }
        if (pj.contains("zWrite")) {
            if (!pj["zWrite"].is_boolean()) return fail(ptr + "/zWrite", "expected true or false");
            pass->state_.zWrite = pj["zWrite"].get<bool>();
        }
        if (pj.contains("colorMask")) {
            if (!pj["colorMask"].is_boolean()) return fail(ptr + "/colorMask", "expected true or false");
            pass->state_.colorMask = pj["colorMask"].get<bool>();
        }
        if (pj.contains("cull")) {
            // This list follows the numeric order the cast needs ("Back" is 2), not the order in
            // the error message.
            if (!ParseEnum(pj["cull"], {"Off", "Front", "Back"}, v)) return fail(ptr + "/cull", "expected Back, Front or Off");
            pass->state_.cull = CullMode(v);
        }
        if (pj.contains("defines")) {
            if (!pj["defines"].is_array()) return fail(ptr + "/defines", "expected an array of names");
            for (auto& d : pj["defines"]) {
                if (!d.is_string()) return fail(ptr + "/defines", "expected an array of names");
                pass->defines_.push_back(d.get<std::string>());
            }
        }
        // Stage 0 is vertex, stage 1 fragment. Inline source wins over a file when both are given,
        // and a pass lacking either stage is rejected.
        for (int stage = 0; stage < 2; ++stage) {
            const char* fileKey = stage == 0 ? "vertex" : "fragment";
            const char* srcKey = stage == 0 ? "vertexSource" : "fragmentSource";
            std::string src, shown;
            if (pj.contains(srcKey)) {
                if (!pj[srcKey].is_string()) return fail(ptr + "/" + srcKey, "expected GLSL text");
                src = pj[srcKey].get<std::string>();
                shown = display + " (inline)";
            } else if (pj.contains(fileKey) && pj[fileKey].is_string()) {
                const std::string f = pj[fileKey].get<std::string>();
                const std::string full = (std::filesystem::path(baseDir) / f).string();
                if (!ReadText(full, src)) return fail(ptr + "/" + fileKey, "cannot read the source file \"" + f + "\"");
                shown = f;
            } else {
                return fail(ptr + "/" + fileKey, std::string("a pass names its ") + fileKey + " source file");
            }
            std::string expanded;
            // ExpandIncludes has already written a full message, so this returns directly instead
            // of going through fail, which would overwrite it.
            if (!ExpandIncludes(src, baseDir, shown, expanded, error)) return nullptr;
            (stage == 0 ? pass->vertexSource_ : pass->fragmentSource_) = std::move(expanded);
            (stage == 0 ? pass->vertexFile_ : pass->fragmentFile_) = shown;
        }
        sh->passes_.push_back(std::move(pass));
    }
    return sh;
}

// The file's folder becomes the base for its stage files and includes. display only changes the
// name shown in messages, and the path stands in when it is empty.
std::shared_ptr<Shader> Shader::LoadFile(const std::string& file, std::string& error, const std::string& display) {
    const std::string shown = display.empty() ? file : display;
    std::string text;
    if (!ReadText(file, text)) {
        error = shown + ": cannot open the shader file";
        return nullptr;
    }
    return Parse(text, std::filesystem::path(file).parent_path().string(), shown, error);
}

// Reports a failure to the log instead of to the caller, who only sees null.
std::shared_ptr<Shader> Shader::Find(const std::string& path) {
    std::string error;
    auto sh = RenderAssets::LoadShader(path, error);  // cached by the asset layer
    if (!sh) Log::Error("[Shader] " + error);
    return sh;
}

}  // namespace Engine
