#pragma once
// Internal: a linked GL program of one shader pass variant, with the locations of
// the engine's standard uniforms and the material properties it reads.
#include <string>
#include <vector>

namespace Engine {

class Shader;

struct UniformSlot {
    int propId;
    unsigned glType;
    int size;      // array length (1 for scalars)
    int location;
    int unit;      // samplers: the texture unit (-1 otherwise)
};

class ShaderProgram {
public:
    ~ShaderProgram();
    // Compiles and links; false with the GL log in error.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    bool Valid() const;

    unsigned program = 0;
    unsigned generation = 0;
    bool failed = false;
    // Standard uniforms (-1 when the program does not use them).
    int model = -1, modelInverse = -1, normalMatrix = -1, view = -1, projection = -1, viewProjection = -1,
        inverseView = -1, inverseViewProjection = -1, cameraPosition = -1, projectionParams = -1, screenParams = -1,
        time = -1, lightDirection = -1, lightColor = -1, shadowMatrix = -1, shadowParams = -1, ambientMode = -1,
        ambientSky = -1, ambientEquator = -1, ambientGround = -1, environmentParams = -1, hasCameraDepth = -1;
    int bonesBlock = -1;  // index of the EngineBones uniform block
    std::vector<UniformSlot> slots;
    // The frame-constant uniforms were last set for this camera serial.
    unsigned long long cameraSerial = 0;
};

constexpr int kCameraDepthUnit = 13;
constexpr int kShadowMapUnit = 14;
constexpr int kEnvironmentUnit = 15;
constexpr int kMaxMaterialTextures = 13;  // units 0..12
constexpr int kMaxBones = 128;
constexpr unsigned kBonesBinding = 1;

}  // namespace Engine
