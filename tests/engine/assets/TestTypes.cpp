/*
 * Connects the test types to the registry and gives Reader its behaviour. The macros register each
 * type under its name, and the Reflect functions bind JSON names to members, which is how
 * templates and SetField reach them. Reader's Awake follows its reference and records what it
 * finds, so tests can check the wiring and wake order afterwards. A loader for text assets is
 * registered during static initialization, before any test runs.
 */
#include "tests/engine/assets/TestTypes.h"

namespace AssetTest {

// Names without values count from 0, so their order has to match the enum: Off 0, Slow 1, Fast 2.
ENGINE_REGISTER_ENUM(Mode, Off, Slow, Fast);
ENGINE_REGISTER_ENUM_VALUES(Level, {"Low", 5}, {"High", 10});
ENGINE_REGISTER_STRUCT(Surface);
ENGINE_REGISTER_ASSET(TestSettings);
ENGINE_REGISTER_COMPONENT(Probe);
ENGINE_REGISTER_COMPONENT(Reader);

void Surface::Reflect(Reflection::TypeBuilder<Surface>& b) {
    // The JSON names differ from the member names here; files must use "BaseColor", not baseColor.
    b.Field("BaseColor", &Surface::baseColor).Field("Factor", &Surface::factor).Field("Tags", &Surface::tags);
}

void TestSettings::Reflect(Reflection::TypeBuilder<TestSettings>& b) {
    b.Field("_rayCount", &TestSettings::_rayCount)
        .Field("_surfaces", &TestSettings::_surfaces)
        .Field("_template", &TestSettings::_template)
        .Field("_fallback", &TestSettings::_fallback);
}

void ProbeBase::Reflect(Reflection::TypeBuilder<ProbeBase>& b) { b.Field("_baseValue", &ProbeBase::_baseValue); }

void Probe::Reflect(Reflection::TypeBuilder<Probe>& b) {
    // The base comes first, which puts _baseValue at the front of the field list.
    b.Base<ProbeBase>()
        .Field("_bool", &Probe::_bool)
        .Field("_int", &Probe::_int)
        .Field("_int64", &Probe::_int64)
        .Field("_uint", &Probe::_uint)
        .Field("_byte", &Probe::_byte)
        .Field("_float", &Probe::_float)
        .Field("_double", &Probe::_double)
        .Field("_string", &Probe::_string)
        .Field("_mode", &Probe::_mode)
        .Field("_level", &Probe::_level)
        .Field("_vector2", &Probe::_vector2)
        .Field("_vector3", &Probe::_vector3)
        .Field("_vector4", &Probe::_vector4)
        .Field("_vector2Int", &Probe::_vector2Int)
        .Field("_rotation", &Probe::_rotation)
        .Field("_color", &Probe::_color)
        .Field("_curve", &Probe::_curve)
        .Field("_gradient", &Probe::_gradient)
        .Field("_bounds", &Probe::_bounds)
        .Field("_floats", &Probe::_floats)
        .Field("_points", &Probe::_points)
        .Field("_object", &Probe::_object)
        .Field("_transform", &Probe::_transform)
        .Field("_probe", &Probe::_probe)
        .Field("_transforms", &Probe::_transforms)
        .Field("_settings", &Probe::_settings)
        .Field("_template", &Probe::_template)
        .Field("_surface", &Probe::_surface)
        .Field("_surfaces", &Probe::_surfaces);
    b.Property("mass", &Probe::mass, &Probe::SetMass);
}

void Reader::Reflect(Reflection::TypeBuilder<Reader>& b) { b.Field("_source", &Reader::_source); }

std::vector<std::string>& Reader::Journal() {
    // The list outlives each test, so the fixture clears it in SetUp.
    static std::vector<std::string> j;
    return j;
}

void Reader::Awake() {
    Journal().push_back("Reader.Awake " + gameObject()->name());
    // With no source, seenInAwake keeps its initial -1.
    if (Probe* p = _source.Get()) {
        seenInAwake = p->_int;
        sourceAwakeBefore = p->awoken();
    }
}

namespace {
// The constant exists only so that its initializer runs the registration.
const bool kTextLoader = [] {
    Assets::RegisterLoader<TextAsset>({".txt"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<TextAsset> {
        auto t = std::make_shared<TextAsset>();
        // Non-null bytes mean that the content was already read before this loader was called.
        t->readAhead = p.bytes != nullptr;
        if (!p.ReadBytes(t->text, error)) return nullptr;
        return t;
    });
    return true;
}();
}  // namespace

}  // namespace AssetTest
