#pragma once
// Component, settings asset and struct types used by the asset tests: one field of
// every reflected kind, a reader whose Awake looks through a reference, and a type
// that is deliberately not registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace AssetTest {

using namespace Engine;

enum class Mode { Off, Slow, Fast };
enum class Level { Low = 5, High = 10 };

struct Surface {
    ENGINE_REFLECTED_STRUCT(Surface)
    Color baseColor = Color::white;
    float factor = 1.0f;
    std::vector<int> tags;
};

class TestSettings : public ScriptableAsset {
    ENGINE_REFLECTED_ASSET(TestSettings)
public:
    int _rayCount = 16;
    std::vector<Surface> _surfaces;
    std::shared_ptr<Template> _template;
    std::shared_ptr<TestSettings> _fallback;
};

class ProbeBase : public Behaviour {
    ENGINE_REFLECTED(ProbeBase)
public:
    float _baseValue = 0.5f;
};

class Probe : public ProbeBase {
    ENGINE_REFLECTED(Probe)
public:
    bool _bool = false;
    int _int = 0;
    int64_t _int64 = 0;
    unsigned _uint = 0;
    uint8_t _byte = 0;
    float _float = 0;
    double _double = 0;
    std::string _string;
    Mode _mode = Mode::Off;
    Level _level = Level::Low;
    Vector2 _vector2;
    Vector3 _vector3;
    Vector4 _vector4;
    Vector2Int _vector2Int;
    Quaternion _rotation;
    Color _color = Color::black;
    AnimationCurve _curve;
    Gradient _gradient;
    Bounds _bounds;
    std::vector<float> _floats;
    std::vector<Vector3> _points;
    Ref<GameObject> _object;
    Ref<Transform> _transform;
    Ref<Probe> _probe;
    std::vector<Ref<Transform>> _transforms;
    std::shared_ptr<TestSettings> _settings;
    std::shared_ptr<Template> _template;
    Surface _surface;
    std::vector<Surface> _surfaces;

    float mass() const { return mass_; }
    void SetMass(float m) {
        mass_ = m;
        ++massSets;
    }
    int massSets = 0;

private:
    float mass_ = 1.0f;
};

// Reads the referenced probe in Awake: the reference and the probe's fields must be
// set by then, even when the probe comes later in the template.
class Reader : public Behaviour {
    ENGINE_REFLECTED(Reader)
public:
    Ref<Probe> _source;
    int seenInAwake = -1;
    bool sourceAwakeBefore = false;
    static std::vector<std::string>& Journal();
    void Awake() override;
};

class Unregistered : public Behaviour {
public:
    int value = 3;
};

// A plain asset type with its own loader (text files).
struct TextAsset {
    std::string text;
    bool readAhead = false;  // the bytes came from the loading thread
};

inline std::string DataDir() { return std::string(MERCURY_SOURCE_DIR) + "/tests/engine/assets/data"; }

// A scene of its own made active, the asset root on the test data, the log in memory.
struct AssetFixture : ::testing::Test {
    Scene scene{"AssetTest"};
    ScopedMemoryLog log;
    Scene* previous = nullptr;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        previous = Scene::Active();
        Scene::SetActive(&scene);
        Assets::SetRoot(DataDir());
        Reader::Journal().clear();
    }
    void TearDown() override {
        scene.Clear();
        Scene::SetActive(previous);
        Assets::SetRoot("");
    }
    std::vector<std::string> Errors() const { return log->Messages(LogLevel::Error); }
};

}  // namespace AssetTest
