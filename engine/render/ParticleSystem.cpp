/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Update passes scaled
 * frame time to Advance, which ages and moves the living particles, drops the expired ones and
 * then spawns new ones through Emit and EmitOne as the emission clock dictates. Stopping emission
 * and stopping the simulation are separate states, so particles already born can live out their
 * time. The renderer reads the particle list from the ParticleSystem on its own object and
 * rebuilds a mesh whenever draws are collected. Stored positions follow simulationSpace, so
 * spawning and rendering must convert by the same rule.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderInternal.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_STRUCT(ParticleBurst);
ENGINE_REGISTER_COMPONENT(ParticleSystem);
ENGINE_REGISTER_COMPONENT(ParticleSystemRenderer);
ENGINE_REGISTER_ENUM(ParticleSystemSimulationSpace, Local, World);
ENGINE_REGISTER_ENUM(ParticleSystemShape, Sphere, Hemisphere, Cone, Box, Point);

void ParticleBurst::Reflect(Reflection::TypeBuilder<ParticleBurst>& b) {
    b.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycleCount", &ParticleBurst::cycleCount)
        .Field("repeatInterval", &ParticleBurst::repeatInterval)
        .Field("probability", &ParticleBurst::probability);
}

void ParticleSystem::Reflect(Reflection::TypeBuilder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
        .Field("colorOverLifetimeEnabled", &ParticleSystem::colorOverLifetimeEnabled)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetimeEnabled", &ParticleSystem::sizeOverLifetimeEnabled)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
}

void ParticleSystemRenderer::Reflect(Reflection::TypeBuilder<ParticleSystemRenderer>& b) {
    b.Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("sortingOrder", &ParticleSystemRenderer::sortingOrder);
}

namespace {
// Gravity of the physics world, in world units per second squared.
constexpr float kGravity = -9.81f;
}

void ParticleSystem::Awake() {
    // The seed is read only here; Restart and Simulate carry on with the current random sequence.
    random_ = randomSeed != 0 ? Random(randomSeed) : Random(Random::RangeI(1, 1 << 30));
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (isPlaying()) Advance(Time::deltaTime() * simulationSpeed);
}

void ParticleSystem::Play() {
    // The clock rewinds only from the stopped state. Calling this on a paused system, or on one
    // whose last particles are still fading, resumes where it was.
    if (!playing_) {
        time_ = 0;
        elapsed_ = 0;
        rateAccumulator_ = 0;
    }
    playing_ = true;
    paused_ = false;
    emitting_ = true;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    // With StopEmitting, playing_ stays true so that Advance keeps moving the survivors; Advance
    // clears it once the list is empty.
    emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        particles_.clear();
        playing_ = false;
        paused_ = false;
    }
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Restart() {
    particles_.clear();
    // Play rewinds the clock only when playing_ is false.
    playing_ = false;
    Play();
}

void ParticleSystem::Simulate(float t, bool restart) {
    if (restart) {
        particles_.clear();
        playing_ = false;
        Play();
    }
    playing_ = true;
    emitting_ = true;
    // Fixed sub-steps keep bursts and births at their times.
    const float step = 1.0f / 60.0f;
    // A t of 0.04 runs as two steps of 1/60 and one of about 0.0067. The small threshold ends the
    // loop on float residue. simulationSpeed is not applied here.
    while (t > 1e-6f) {
        const float dt = std::min(step, t);
        Advance(dt);
        t -= dt;
    }
    // Being paused makes isPlaying false, so Update leaves the simulated state alone until Play is
    // called.
    paused_ = true;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::EmitOne(const EmitParams* p) {
    // At the cap new particles are dropped without notice; living ones are never replaced.
    if (int(particles_.size()) >= maxParticles) return;
    Vector3 pos, dir = Vector3::forward;
    switch (shape) {
        case ParticleSystemShape::Sphere:
            dir = random_.onUnitSphere();
            // The start point lies along the direction of travel, so particles fly straight out
            // from the centre.
            pos = dir * (shapeRadius * random_.value());
            break;
        case ParticleSystemShape::Hemisphere:
            dir = random_.onUnitSphere();
            // Mirroring the lower half keeps directions on the +z side.
            if (dir.z < 0) dir.z = -dir.z;
            pos = dir * (shapeRadius * random_.value());
            break;
        case ParticleSystemShape::Cone: {
            const Vector2 d = random_.insideUnitCircle();
            pos = {d.x * shapeRadius, d.y * shapeRadius, 0};
            // The tilt grows with distance from the axis: the centre goes straight ahead and the
            // rim leans by the full angle. With 45 degrees, d = (1, 0) gives (1, 0, 1) before
            // normalizing. The clamp stays below 90, where the tangent blows up.
            const float tilt = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            dir = Vector3{d.x * tilt, d.y * tilt, 1}.Normalized();
            break;
        }
        case ParticleSystemShape::Box:
            pos = {random_.Range(-0.5f, 0.5f) * shapeBoxSize.x, random_.Range(-0.5f, 0.5f) * shapeBoxSize.y,
                   random_.Range(-0.5f, 0.5f) * shapeBoxSize.z};
            dir = Vector3::forward;
            break;
        case ParticleSystemShape::Point: dir = random_.onUnitSphere(); break;
    }
    Particle q;
    q.position = p && p->hasPosition ? p->position : pos;
    q.velocity = p && p->hasVelocity ? p->velocity : dir * startSpeed;
    // Shape results are in object space and need converting, while positions and velocities from
    // the caller are taken as already being in the simulation space.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        const Transform* t = transform();
        if (!(p && p->hasPosition)) q.position = t->TransformPoint(q.position);
        if (!(p && p->hasVelocity)) q.velocity = t->TransformDirection(q.velocity);
    }
    // Zero lifetime counts as unset, but zero size is a valid override, hence the different
    // comparisons.
    q.lifetime = p && p->startLifetime > 0 ? p->startLifetime : startLifetime;
    q.size = p && p->startSize >= 0 ? p->startSize : startSize;
    q.color = p && p->hasColor ? p->startColor : startColor;
    particles_.push_back(q);
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0) return;
    // Age and move the living particles first, so that the newly born start at age 0.
    const Vector3 g = Vector3{0, kGravity * gravityModifier, 0};
    // Local particles turn with the object, so world gravity is rotated into its space to keep
    // them falling along world down.
    const Vector3 gLocal =
        simulationSpace == ParticleSystemSimulationSpace::Local ? transform()->InverseTransformDirection(g) : g;
    for (auto& q : particles_) {
        q.age += dt;
        // Velocity is updated before position, so a step already moves with the new speed.
        q.velocity += gLocal * dt;
        q.position += q.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& q) { return q.age >= q.lifetime; }),
                     particles_.end());
    // The emission clock stands still while emission is off; the system counts as finished when
    // its last particle dies.
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    const float before = elapsed_;
    elapsed_ += dt;
    if (elapsed_ < startDelay) return;
    // Cycle time before and after this step (the first step includes time 0).
    float t0 = before - startDelay, t1 = elapsed_ - startDelay;
    // Windows exclude their start, so a burst at time 0 would be missed without this flag. With a
    // delay of 1, a step from 0.99 to 1.01 becomes the window 0 to 0.01, start included.
    const bool first = t0 < 0 || before == 0;
    if (t0 < 0) t0 = 0;
    auto emitWindow = [&](float a, float b, bool includeStart) {
        if (emissionEnabled) {
            // Fractions carry over between steps: at 10 per second, steps of 1/60 add about 0.167
            // and the sixth yields one particle. The slack can leave the remainder slightly
            // negative, which the next step absorbs.
            rateAccumulator_ += rateOverTime * (b - a);
            // A little slack so that float steps summing to a whole particle give it.
            const int n = int(rateAccumulator_ + 1e-3f);
            rateAccumulator_ -= float(n);
            Emit(n);
        }
        for (const ParticleBurst& burst : bursts)
            for (int c = 0; c < std::max(1, burst.cycleCount); ++c) {
                const float bt = burst.time + float(c) * burst.repeatInterval;
                // A burst at 0.5 fires in the window 0.48 to 0.5 and not again in 0.5 to 0.52.
                // Probability is rolled separately for each repetition, and only once its time has
                // come.
                if ((bt > a || (includeStart && bt >= a)) && bt <= b && random_.value() <= burst.probability) Emit(burst.count);
            }
    };
    while (true) {
        // Capping at the cycle's end means repetitions timed beyond duration do not fire.
        const float cycleEnd = std::min(t1, duration);
        emitWindow(t0, cycleEnd, first && t0 == 0);
        if (t1 < duration) break;
        if (!looping) {
            // A one-shot system ends emission here, yet keeps playing until its particles have
            // died.
            emitting_ = false;
            break;
        }
        // Next cycle.
        t1 -= duration;
        // Only the duration is taken off, so the start delay is not waited for again: with delay 1
        // and duration 5, 6.01 becomes 1.01.
        elapsed_ -= duration;
        t0 = 0;
        if (t1 <= 0) break;
        emitWindow(0, std::min(t1, duration), true);
        if (t1 < duration) break;
    }
    // The lower limit on the divisor keeps fmod from returning NaN for a zero duration.
    time_ = std::fmod(std::max(0.0f, elapsed_ - startDelay), std::max(duration, 1e-6f));
}

// ---- renderer ----

ParticleSystemRenderer::ParticleSystemRenderer() {
    castShadows = false;
    SetSharedMaterial(std::make_shared<Material>(Shader::Find("Shaders/Particle")));
}
ParticleSystemRenderer::~ParticleSystemRenderer() = default;

Bounds ParticleSystemRenderer::bounds() const {
    const ParticleSystem* ps = GetComponent<ParticleSystem>();
    // Without particles the box has zero size and sits at the object's position.
    if (!ps || ps->particles().empty()) return Bounds(transform()->position(), Vector3::zero);
    const bool local = ps->simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Bounds b;
    bool firstPoint = true;
    float maxSize = 0;
    for (auto& q : ps->particles()) {
        const Vector3 p = local ? m.MultiplyPoint3x4(q.position) : q.position;
        // The first particle seeds the box; growing a default box could pull in a point where no
        // particle is.
        if (firstPoint) b = Bounds(p, Vector3::zero), firstPoint = false;
        else b.Encapsulate(p);
        maxSize = std::max(maxSize, q.size);
    }
    // Only centres were enclosed so far, while a corner of a quad of size 1 lies about 0.71 from
    // its centre.
    b.Expand(maxSize * 2);
    return b;
}

void ParticleSystemRenderer::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
    const ParticleSystem* ps = GetComponent<ParticleSystem>();
    if (!ps || ps->particles().empty() || materials_.empty() || !materials_[0]) return;
    const unsigned long long frame = static_cast<unsigned long long>(Time::frameCount());
    // The first call of a new frame starts reusing the pool. Further calls in that frame take
    // other meshes, because earlier draw items still point to the ones already filled.
    if (frame != meshFrame_) meshFrame_ = frame, meshUse_ = 0;
    if (meshUse_ >= meshes_.size()) {
        meshes_.push_back(std::make_shared<Mesh>());
        meshes_.back()->MarkDynamic();
    }
    Mesh& mesh = *meshes_[meshUse_++];
    const bool local = ps->simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
    // All quads share the camera's axes, so they lie parallel to its view plane instead of turning
    // individually towards its position.
    const Vector3 normal = -camera.transform()->forward();
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> c;
    std::vector<unsigned> idx;
    const size_t count = ps->particles().size();
    v.reserve(count * 4), n.reserve(count * 4), uv.reserve(count * 4), c.reserve(count * 4), idx.reserve(count * 6);
    for (auto& q : ps->particles()) {
        // Advance removes particles once age reaches lifetime, so this stays below 1; the test
        // avoids dividing by a zero lifetime.
        const float t = q.lifetime > 0 ? q.age / q.lifetime : 0;
        float size = q.size;
        if (ps->sizeOverLifetimeEnabled && ps->sizeOverLifetime.length() > 0) size *= ps->sizeOverLifetime.Evaluate(t);
        Color col = q.color;
        if (ps->colorOverLifetimeEnabled) col = col * ps->colorOverLifetime.Evaluate(t);
        // Tinting happens on the sRGB values first, and only the product is converted to linear.
        col = col.linear();
        const Vector3 p = local ? m.MultiplyPoint3x4(q.position) : q.position;
        // Size is in world units even for local particles: the object's scale moves their centres
        // but does not enlarge the quads.
        const Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        const unsigned k = unsigned(v.size());
        v.insert(v.end(), {p - r - u, p + r - u, p + r + u, p - r + u});
        n.insert(n.end(), {normal, normal, normal, normal});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        c.insert(c.end(), {col, col, col, col});
        // Two triangles share the diagonal from k to k + 2; the second particle has k = 4 and
        // gives 4, 5, 6 and 4, 6, 7.
        idx.insert(idx.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    }
    mesh.SetVertices(std::move(v));
    mesh.SetNormals(std::move(n));
    mesh.SetUVs(std::move(uv));
    mesh.SetColors(std::move(c));
    // The mesh's own bounds are not computed, since bounds() above derives them from the
    // particles.
    mesh.SetTriangles(std::move(idx), 0, false);
    DrawItem it;
    // The item holds a plain pointer; the mesh stays owned by meshes_, and growing that vector
    // does not move it.
    it.mesh = &mesh;
    it.material = materials_[0].get();
    out.push_back(it);
}

}  // namespace Engine
