// Meshes: the built-in primitives have their usual sizes and outward clockwise
// faces; glTF files load with the engine's handedness; shader files report bad
// fields by name.
#include <filesystem>
#include <fstream>

#include "engine/render/RenderAssets.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Checks meshes and shaders at the points where they enter the engine. The mesh tests compare
// sizes, winding and normals of the built-in shapes, then write small glTF files to a temporary
// folder and load them back, expecting z mirrored and the faces still turned outwards. The shader
// tests parse JSON text and look for the bad field's path in the error. A final fixture renders
// frames, because compile errors and skipped objects show in the log and on the screen.
TEST(BuiltinMeshTest, PrimitivesHaveTheirSizesAndOutwardFrontFaces) {
    struct Case {
        const char* name;
        Vector3 size;
    };
    // The sizes are those of the bounds. The capsule and the cylinder are 2 high, the plane is
    // flat in y and the quad is flat in z.
    const Case cases[] = {{"Cube", {1, 1, 1}}, {"Sphere", {1, 1, 1}}, {"Capsule", {1, 2, 1}},
                          {"Cylinder", {1, 2, 1}}, {"Plane", {10, 0, 10}}, {"Quad", {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::Builtin(c.name);
        ASSERT_NE(m, nullptr);
        // Asking twice must return the same object, so a caller that wants to change a built-in
        // mesh has to copy it first.
        EXPECT_EQ(Mesh::Builtin(c.name), m) << "shared";
        EXPECT_TRUE((m->bounds().size() - c.size).Magnitude() < 1e-3f);
        EXPECT_TRUE(m->bounds().center.Magnitude() < 1e-3f);
        const auto tris = m->GetTriangles(0);
        ASSERT_GT(tris.size(), 0u);
        ASSERT_EQ(tris.size() % 3, 0u);
        // Clockwise seen from the front: the left-handed cross product of the edges
        // points along the vertex normals.
        int inward = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const auto& v = m->vertices();
            const auto& n = m->normals();
            // For a face looking towards -z, going up and then right is clockwise to the viewer:
            // (0, 1, 0) × (1, 0, 0) = (0, 0, -1), which agrees with the normal.
            const Vector3 f = Vector3::Cross(v[tris[i + 1]] - v[tris[i]], v[tris[i + 2]] - v[tris[i]]);
            // The three normals are added up because they differ across a curved surface. A
            // triangle without area gives 0 and is counted as wrong too.
            inward += Vector3::Dot(f, n[tris[i]] + n[tris[i + 1]] + n[tris[i + 2]]) <= 0;
        }
        EXPECT_EQ(inward, 0);
    }
    // An unknown name gives null, with no substitute shape.
    EXPECT_EQ(Mesh::Builtin("Teapot"), nullptr);
}

TEST(BuiltinMeshTest, RecalculatedNormalsPointOutOfTheCube) {
    // Works on a copy, since the built-in cube is shared and changing it would affect its other
    // users.
    Mesh copy(*Mesh::Builtin("Cube"));
    // Clears the old normals, so that the checks below can't pass on values the cube already had.
    copy.SetNormals({});
    copy.RecalculateNormals();
    ASSERT_EQ(copy.normals().size(), copy.vertices().size());
    // The cube is centred on the origin, so an outward normal makes a positive product with its
    // vertex position: (0, 0, -1) · (0.5, 0.5, -0.5) = 0.5.
    for (size_t i = 0; i < copy.vertices().size(); ++i) EXPECT_GT(Vector3::Dot(copy.normals()[i], copy.vertices()[i]), 0);
}

// Gives each test its own folder, made before the test and removed with all its contents
// afterwards. Write puts a text file there and returns its path.
class GltfTest : public ::testing::Test {
protected:
    std::string dir_ = UniqueTempDir("gltf");
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string f = dir_ + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a loader opens the file.
        std::ofstream(f) << text;
        return f;
    }
};

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each. Where the
// input ends early, '=' fills the group: the single byte 'M' (77) gives the indices 19 and 16, so
// the result is "TQ==". Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte above 127 would otherwise
        // extend its sign into the upper bits and spoil the group.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        enc += b64[(v >> 18) & 63];
        enc += b64[(v >> 12) & 63];
        enc += i + 1 < bytes.size() ? b64[(v >> 6) & 63] : '=';
        enc += i + 2 < bytes.size() ? b64[v & 63] : '=';
    }
    return enc;
}

// Copies the values' memory as it stands, in the machine's byte order, which has to be
// little-endian to match glTF. It adds no padding, so the caller keeps the offsets aligned. T must
// be a plain type without pointers.
template <class T>
void Append(std::string& out, const std::vector<T>& values) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// One triangle (0,0,0) (1,0,0) (0,1,0) counter-clockwise towards +z in glTF's
// right-handed space, with normals along +z, UVs, and a one-bone skin whose
// inverse bind matrix translates by (1, 2, 3); a second mesh "Other".
std::string TriangleGltf() {
    // The order and sizes of these blocks must match the byteOffset and byteLength numbers in the
    // JSON below. They add up to 164 + 64 = 228 bytes, so a changed block moves every offset after
    // it.
    std::string bytes;
    Append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});           // 0: positions, 36 bytes
    Append(bytes, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});           // 36: normals
    Append(bytes, std::vector<float>{0, 0, 1, 0, 0, 1});                    // 72: uvs, 24 bytes
    // The fourth index is filler that the accessor's count of 3 leaves out. Without its 2 bytes
    // the weights would start at 114, which is not a multiple of 4 as floats need.
    Append(bytes, std::vector<uint16_t>{0, 1, 2, 0});                       // 96: indices, 6 (+2 padding)
    // Joint numbers point into the skin's list of joints and not into the nodes, so 0 here means
    // node 1, "Bone".
    Append(bytes, std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // 104: joints, 12
    Append(bytes, std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});  // 116: weights, 48
    // The matrix is stored column by column, which puts the translation in the last four numbers.
    Append(bytes, std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});  // 164: bind, 64
    // "Other" uses the same positions but has neither indices nor normals, so the loader has to
    // supply both.
    return R"({"asset": {"version": "2.0"},
      "buffers": [{"byteLength": 228, "uri": "data:application/octet-stream;base64,)" + Base64(bytes) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 72, "byteLength": 24}, {"buffer": 0, "byteOffset": 96, "byteLength": 6},
                      {"buffer": 0, "byteOffset": 104, "byteLength": 12}, {"buffer": 0, "byteOffset": 116, "byteLength": 48},
                      {"buffer": 0, "byteOffset": 164, "byteLength": 64}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 4, "componentType": 5121, "count": 3, "type": "VEC4"},
        {"bufferView": 5, "componentType": 5126, "count": 3, "type": "VEC4"},
        {"bufferView": 6, "componentType": 5126, "count": 1, "type": "MAT4"}],
      "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2,
                                                              "JOINTS_0": 4, "WEIGHTS_0": 5}, "indices": 3}]},
                 {"name": "Other", "primitives": [{"attributes": {"POSITION": 0}}]}],
      "nodes": [{"name": "Body", "mesh": 0, "skin": 0}, {"name": "Bone"}],
      "skins": [{"joints": [1], "inverseBindMatrices": 6}]})";
}

TEST_F(GltfTest, LoadsVerticesMirroredIntoTheEnginesSpace) {
    std::string error;
    // An empty mesh name selects the first mesh in the file.
    auto m = Mesh::LoadGltf(Write("tri.gltf", TriangleGltf()), "", error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->name(), "Tri");
    ASSERT_EQ(m->vertexCount(), 3);
    EXPECT_EQ(m->vertices()[1], (Vector3{1, 0, 0}));
    EXPECT_EQ(m->normals()[0], (Vector3{0, 0, -1})) << "z is mirrored";
    // The file holds (1, 0) for this vertex, and v becomes 1 - 0 = 1.
    EXPECT_EQ(m->uv()[1], (Vector2{1, 1})) << "v runs upwards";
    ASSERT_EQ(m->subMeshCount(), 1);
    const auto& t = m->GetTriangles(0);
    // Mirroring z turns the winding round, so the index order has to be reversed as well. In the
    // file's order 0, 1, 2 the cross product would be (0, 0, 1), which points against the mirrored
    // normal (0, 0, -1) and gives -1.
    const Vector3 f = Vector3::Cross(m->vertices()[t[1]] - m->vertices()[t[0]], m->vertices()[t[2]] - m->vertices()[t[0]]);
    EXPECT_GT(Vector3::Dot(f, m->normals()[0]), 0) << "front faces stay front faces";
    EXPECT_TRUE((m->bounds().size() - Vector3{1, 1, 0}).Magnitude() < 1e-5f);
    ASSERT_EQ(m->boneWeights().size(), 3u);
    EXPECT_EQ(m->boneWeights()[2].boneIndex0, 0);
    EXPECT_FLOAT_EQ(m->boneWeights()[2].weight0, 1.0f);
    ASSERT_EQ(m->bindposes().size(), 1u);
    // The file's translation is (1, 2, 3). If z kept its sign here, the bone would no longer fit
    // the mirrored vertices.
    EXPECT_EQ(m->bindposes()[0].GetPosition(), (Vector3{1, 2, -3})) << "bind poses are mirrored like the vertices";

    // Reads the file written at the start of this test again, this time choosing the mesh by name.
    auto other = Mesh::LoadGltf(dir_ + "/tri.gltf", "Other", error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_EQ(other->GetTriangles(0).size(), 3u) << "non-indexed primitives are read in order";
    EXPECT_EQ(other->normals().size(), 3u) << "missing normals are computed";
}

TEST_F(GltfTest, BadFilesAreReportedByName) {
    struct Case {
        const char* file;
        std::string text;
        const char* mesh;
        const char* expected;
    };
    // The cases fail at successive stages: text that can't be parsed, a valid file without meshes,
    // and a good file that lacks the requested name.
    const Case cases[] = {{"broken.gltf", "{ not json", "", "broken.gltf: not a readable glTF file"},
                          {"empty.gltf", R"({"asset": {"version": "2.0"}})", "", "empty.gltf: /meshes: the file has no mesh"},
                          {"tri.gltf", TriangleGltf(), "Nose", "tri.gltf: /meshes: no mesh named \"Nose\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        // The last argument is the name the messages use for the file, so the expected texts begin
        // with it and don't depend on the temporary folder.
        EXPECT_EQ(Mesh::LoadGltf(Write(c.file, c.text), c.mesh, error, c.file), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(MeshAssetTest, BuiltinPathsAndDescriptors) {
    std::string error;
    // Comparing pointers shows that the asset path leads to the same shared mesh and not to a
    // copy.
    EXPECT_EQ(RenderAssets::LoadMesh("Builtin/Sphere", error), Mesh::Builtin("Sphere"));
    EXPECT_EQ(RenderAssets::LoadMesh("Builtin/Capsule", error), Mesh::Builtin("Capsule"));
    // A path that can't be found gives null, and the message must contain the name that was asked
    // for.
    EXPECT_EQ(RenderAssets::LoadMesh("Meshes/DoesNotExist", error), nullptr);
    EXPECT_NE(error.find("DoesNotExist"), std::string::npos) << error;
}

TEST(ShaderAssetTest, StandardShadersParseWithTheirTagsAndProperties) {
    struct Case {
        const char* path;
        const char* tag;
        int queue;
    };
    const Case cases[] = {{"Shaders/Lit", "Forward", RenderQueue::Geometry},
                          {"Shaders/Unlit", "Unlit", RenderQueue::Geometry},
                          {"Shaders/Particle", "Unlit", RenderQueue::Transparent},
                          {"Shaders/LitTransparent", "Forward", RenderQueue::Transparent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto s = Shader::Find(c.path);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->HasPassTag(c.tag));
        // A tag that none of these shaders has. Without this check, a HasPassTag that returned
        // true for everything would pass.
        EXPECT_FALSE(s->HasPassTag("WorldSpaceRaymarching"));
        EXPECT_EQ(s->renderQueue(), c.queue);
        EXPECT_NE(s->FindProperty(Shader::PropertyToID("_BaseColor")), nullptr);
    }
}

TEST(ShaderAssetTest, BadShaderFilesNameTheField) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Paths count passes from 0. Several cases leave the pass itself empty and still expect the
    // queue or the property in the message, so that field must be reported even when the pass is
    // incomplete. An empty source string counts as present, while a missing one is an error.
    const Case cases[] = {
        {R"({"passes": []})", "bad.shader: /passes: a shader needs a non-empty array of passes"},
        {R"({"queue": "Sometimes", "passes": [{}]})", "bad.shader: /queue"},
        {R"({"passes": [{"blend": "Sideways", "vertexSource": "", "fragmentSource": ""}]})", "/passes/0/blend"},
        {R"({"passes": [{"zTest": 3, "vertexSource": "", "fragmentSource": ""}]})", "/passes/0/zTest"},
        {R"({"passes": [{"vertex": "missing.vert", "fragmentSource": ""}]})", "/passes/0/vertex: cannot read"},
        {R"({"passes": [{"fragmentSource": ""}]})", "/passes/0/vertex"},
        {R"({"properties": {"_A": {"type": "FloatArray"}}, "passes": [{}]})", "/properties/_A/size"},
        {R"({"properties": {"_A": {"type": "Quaternion"}}, "passes": [{}]})", "/properties/_A/type"},
        {R"({"passes": [{"tags": {"LightMode": 5}, "vertexSource": "", "fragmentSource": ""}]})", "/passes/0/tags/LightMode"},
        {R"({"passes": [{"vertexSource": "#include \"nowhere.glsl\"", "fragmentSource": ""}]})", "nowhere.glsl"},
        {R"([1, 2])", "(root)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(Shader::Parse(c.json, "", "bad.shader", error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

class ShaderCompileTest : public RenderFixture {};

TEST_F(ShaderCompileTest, CompileErrorsAreLoggedWithThePassAndTheObjectIsSkipped) {
    // Set up before the shader is made, so that messages from both its creation and its first use
    // are caught.
    ScopedMemoryLog log;
    auto broken = InlineShader(R"({"name": "Broken", "passes": [{"name": "Main",
        "vertexSource": "void main() { gl_Position = vec4(undefinedThing); }", "fragmentSource": "void main() {}"}]})");
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeObject("Cube", std::make_shared<Material>(broken), {0, 0, 0});
    Frame();
    EXPECT_TRUE(log->Contains("pass \"Main\""));
    EXPECT_TRUE(broken->hasErrors());
    // The tolerance is 0: a skipped object must leave the background untouched.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint(Vector3::zero)), Color32(0, 0, 0, 255), 0));
    // Conservative depth and gl_FragDepth, as a ray-marching pass uses them, compile.
    auto depthWriter = InlineShader(R"({"passes": [{"tags": {"LightMode": "Unlit"},
        "vertexSource": "out vec3 v_W; void main() { vec4 w = u_Model * vec4(a_Position, 1.0); v_W = w.xyz; gl_Position = u_ViewProjection * w; }",
        "fragmentSource": "#extension GL_ARB_conservative_depth : enable\nlayout(depth_greater) out float gl_FragDepth;\nin vec3 v_W; out vec4 o_Color; void main() { o_Color = vec4(1.0); gl_FragDepth = Engine_DepthOf(v_W + vec3(0.0, 0.0, 0.1)); }"}]})");
    // The broken cube is still in the scene at the same place, so white in the next frame also
    // shows that it doesn't get in the way of a working one.
    MakeObject("Cube", std::make_shared<Material>(depthWriter), {0, 0, 0});
    Frame();
    EXPECT_FALSE(depthWriter->hasErrors());
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint(Vector3::zero)), Color32(255, 255, 255, 255), 0));
}

}  // namespace
}  // namespace Engine::RenderTest
