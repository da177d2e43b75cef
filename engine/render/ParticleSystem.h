#pragma once
// A CPU particle system and its billboard renderer. Particles are born by the
// emission rate (per second) and by bursts at set times of each cycle of
// `duration` seconds, start with the start lifetime, speed, size and colour,
// fall by gravity × gravityModifier and die at the end of their lifetime.
// Shapes: Sphere (any direction from a ball), Hemisphere, Cone (along the
// object's +z within `shapeAngle` from a disc of `shapeRadius`), Box, Point.
// Sub-emitters are not supported.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace Engine {

class Mesh;

struct ParticleBurst {
    ENGINE_REFLECTED_STRUCT(ParticleBurst)
    float time = 0;            // seconds into the cycle
    int count = 30;
    int cycleCount = 1;        // repetitions within a cycle
    float repeatInterval = 0.01f;
    float probability = 1;
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShape { Sphere, Hemisphere, Cone, Box, Point };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Behaviour {
    ENGINE_REFLECTED(ParticleSystem)
public:
    struct Particle {
        Vector3 position;  // world or local, after simulationSpace
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color = Color::white;  // sRGB
    };
    // Overrides for Emit(params, count); unset values come from the main settings.
    struct EmitParams {
        bool hasPosition = false;
        Vector3 position;
        bool hasVelocity = false;
        Vector3 velocity;
        float startSize = -1;
        float startLifetime = -1;
        bool hasColor = false;
        Color startColor = Color::white;
    };

    // Main
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white;
    float gravityModifier = 0;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1;
    int randomSeed = 0;  // 0: a different sequence for every system
    // Emission
    bool emissionEnabled = true;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    // Shape
    ParticleSystemShape shape = ParticleSystemShape::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;
    Vector3 shapeBoxSize = Vector3::one;
    // Over lifetime
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Clear, rewind and play from the start.
    void Restart();
    // Advances by t seconds (restart: clear and rewind first). Leaves the system paused.
    void Simulate(float t, bool restart = true);
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return int(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;
    // One step of the simulation (the frame update calls it with the scaled frame time).
    void Advance(float dt);

private:
    void EmitOne(const EmitParams* p);
    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false, paused_ = false, emitting_ = false;
    float time_ = 0, elapsed_ = 0, rateAccumulator_ = 0;
};

class ParticleSystemRenderer : public Renderer {
    ENGINE_REFLECTED(ParticleSystemRenderer)
public:
    ParticleSystemRenderer();
    ~ParticleSystemRenderer() override;
    Bounds bounds() const override;
    void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;

private:
    std::vector<std::shared_ptr<Mesh>> meshes_;
    size_t meshUse_ = 0;
    unsigned long long meshFrame_ = 0;
};

}  // namespace Engine
