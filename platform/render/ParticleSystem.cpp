/*
 * Simulates an effect's particles on the CPU: Step ages and moves them, then emits new ones by
 * rate and by bursts while the effect plays. When the render system has GL, Update steps every
 * frame at once; otherwise it queues the frame lengths, and CatchUp replays them once the state is
 * needed. Play, Stop, Pause, Emit and the queries of the particles and the clock therefore begin
 * with CatchUp, so queued frames run before the change or the answer.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::ParticleSystem, "ParticleSystem")

float ParticleSystem::Random01() {
    // xorshift32: cheap, and each effect keeps its own stream.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Takes 24 bits, which a float holds exactly, so the result can be 0 but never reaches 1.
    return float(rng_ & 0xffffff) / float(0x1000000);
}

void ParticleSystem::Awake() {
    rng_ = randomSeed != 0 ? uint32_t(randomSeed) : 0;
    if (rng_ == 0) {
        // From the effect's own engine (another may be current, in tests and tools).
        SceneObject* o = Owner();
        Engine* e = o && o->scene() ? o->scene()->engine() : nullptr;
        if (!e) e = Engine::CurrentOrNull();
        rng_ = e ? uint32_t(e->random().Range(1, 0x7fffffff)) : 0x9e3779b9u;
    }
    // Zero must not remain: xorshift would return zero forever, and Play and Emit read it as "not
    // seeded yet".
    if (rng_ == 0) rng_ = 0x9e3779b9u;
}

void ParticleSystem::OnEnable() {
    system_ = RenderSystemOf(*this);
    if (system_) RenderSystem::Enlist(system_->particles, this);
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->particles, this);
}

void ParticleSystem::Play() {
    CatchUp();
    if (rng_ == 0) Awake();
    // Only a stopped effect starts over; for one already playing, Play just lifts a pause and
    // keeps the clock and burst counts.
    if (!playing_) {
        time_ = 0;
        emitAccumulator_ = 0;
        burstCyclesDone_.assign(emission.bursts.size(), 0);
    }
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
    CatchUp();
    // Without `clear`, the living particles play out, since Step moves them before it looks at
    // playing_.
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
    CatchUp();
    paused_ = true;
}

void ParticleSystem::Clear() {
    CatchUp();
    particles_.clear();
}

bool ParticleSystem::isPlaying() {
    CatchUp();
    return playing_;
}

bool ParticleSystem::isEmitting() {
    CatchUp();
    return playing_ && emission.enabled;
}

float ParticleSystem::time() {
    CatchUp();
    return time_;
}

int ParticleSystem::particleCount() {
    CatchUp();
    return static_cast<int>(particles_.size());
}

const std::vector<Particle>& ParticleSystem::particles() {
    CatchUp();
    return particles_;
}

// Counts without catching up, so asking does not run the waiting frames.
int ParticleSystem::pendingFrames() const {
    int n = 0;
    for (const PendingRun& r : pending_) n += r.frames;
    return n;
}

void ParticleSystem::Emit(int count) {
    CatchUp();
    if (rng_ == 0) Awake();
    const float pi = glm::pi<float>();
    bool world = worldSpace();
    const Transform& t = transform();
    for (int i = 0; i < count && int(particles_.size()) < std::max(maxParticles, 0); ++i) {
        Particle p;
        Vec3 local(0), dir(0, 1, 0);
        if (shape == "Sphere") {
            float z = Random01() * 2 - 1, a = Random01() * 2 * pi;
            float r = std::sqrt(1 - z * z);
            dir = Vec3(r * std::cos(a), z, r * std::sin(a));
            // The cube root spreads the points evenly through the volume; a plain random radius
            // would crowd them at the centre.
            local = dir * shapeRadius * std::cbrt(Random01());
        } else if (shape == "Box") {
            local = (Vec3(Random01(), Random01(), Random01()) - 0.5f) * shapeBox;
        } else {  // cone around +Y
            // The square root spreads the points evenly over the disc: a draw of 0.25 gives radius
            // 0.5, which encloses a quarter of the area.
            float a = Random01() * 2 * pi, r = std::sqrt(Random01());
            Vec2 disc(std::cos(a) * r, std::sin(a) * r);
            local = Vec3(disc.x, 0, disc.y) * shapeRadius;
            // The tilt grows with the distance from the axis: the centre goes straight up, the rim
            // leans by shapeAngle. The clamp stays below 90 degrees, where the tangent has no
            // bound.
            float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
            dir = glm::normalize(Vec3(disc.x * spread, 1, disc.y * spread));
        }
        p.velocity = dir * startSpeed;
        p.position = local;
        if (world) {
            p.position = t.TransformPoint(local);
            p.velocity = t.TransformDirection(p.velocity);
        }
        // Between 0.8 and 1.2 times startLifetime, so 2 s gives 1.6 to 2.4 s. CatchUp relies on
        // the upper factor and on the 0.01 floor; change them together.
        p.lifetime = std::max(startLifetime * (0.8f + 0.4f * Random01()), 0.01f);
        p.sizeFactor = 0.75f + 0.5f * Random01();
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    CatchUp();
    Step(dt, true);
}

void ParticleSystem::CatchUp() {
    if (pending_.empty()) return;
    std::vector<PendingRun> runs;
    // Emptied before stepping, because Step calls Emit, which calls CatchUp again; the empty queue
    // ends that call at once.
    runs.swap(pending_);
    // A particle lives at most 1.2 x startLifetime: what frames further back emit is dead
    // by now, so those frames only move the clock, the bursts and the living ones on.
    double total = 0;
    for (const PendingRun& r : runs) total += double(r.dt) * r.frames;
    // With 10 s queued and a startLifetime of 1, this is 10 - (1.2 + 0.1) = 8.7, so frames
    // starting earlier than 8.7 s emit nothing.
    double spawnFrom = total - (1.2 * std::max(double(startLifetime), 0.01) + 0.1);
    double at = 0;
    for (const PendingRun& r : runs)
        for (int i = 0; i < r.frames; ++i) {
            Step(r.dt, at >= spawnFrom);
            at += r.dt;
        }
}

void ParticleSystem::Step(float dt, bool spawn) {
    if (paused_ || dt <= 0) return;
    Vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Local particles move in the object's axes, so gravity is turned into them to keep pulling
    // down in the world when the object is tilted.
    if (!worldSpace()) gravity = transform().InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;

    time_ += dt;
    if (emission.enabled) {
        // The fraction is carried over: a rate of 10 at 0.04 s adds 0.4 a step, so the third step
        // reaches 1.2, emits one and keeps 0.2. It is used up even when `spawn` is false, so
        // nothing piles up.
        emitAccumulator_ += std::max(emission.rateOverTime, 0.0f) * dt;
        int n = int(emitAccumulator_);
        emitAccumulator_ -= float(n);
        if (spawn) Emit(n);
        if (burstCyclesDone_.size() != emission.bursts.size())
            burstCyclesDone_.resize(emission.bursts.size(), 0);
        for (size_t i = 0; i < emission.bursts.size(); ++i) {
            const ParticleBurst& b = emission.bursts[i];
            // A loop, as one long step can span several cycles: with time 0.5 and interval 0.1, a
            // step from 0.45 to 0.65 fires twice. Cycles are counted even when not spawned, so
            // they do not fire late.
            while (burstCyclesDone_[i] < std::max(b.cycles, 1) &&
                   time_ >= b.time + float(burstCyclesDone_[i]) * b.interval) {
                if (spawn) Emit(b.count);
                ++burstCyclesDone_[i];
            }
        }
    }
    if (time_ >= duration) {
        if (looping) {
            // Keeps the overshoot, so loops do not drift: 5.02 s with a duration of 5 goes on from
            // 0.02. The floor avoids a remainder by zero, which would be NaN.
            time_ = std::fmod(time_, std::max(duration, 0.01f));
            burstCyclesDone_.assign(emission.bursts.size(), 0);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime();
    if (system_ && system_->HasGL()) {
        Simulate(dt);
        return;
    }
    if (paused_ || dt <= 0) return;  // a frame that would change nothing
    // Equal frame lengths share one entry, so 600 steady frames take a single run with a count of
    // 600.
    if (!pending_.empty() && pending_.back().dt == dt) {
        ++pending_.back().frames;
    } else {
        // A new frame length (the game paused or slowed): a new run. Runs stay few.
        if (pending_.size() >= 64) CatchUp();
        pending_.push_back({dt, 1});
    }
}

Texture* ParticleSystem::particleTexture() {
    if (texture != textureName_) {
        textureName_ = texture;
        texture_ = TextureLibrary::GetTexture(texture);
    }
    return texture_.get();
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v("playOnAwake", playOnAwake);
    v("looping", looping);
    v("duration", duration);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("endSize", endSize);
    v("startColor", startColor);
    v("endColor", endColor);
    v("gravityModifier", gravityModifier);
    v("maxParticles", maxParticles);
    v("shape", shape);
    v("shapeRadius", shapeRadius);
    v("shapeAngle", shapeAngle);
    v("shapeBox", shapeBox);
    v("simulationSpace", simulationSpace);
    v("additive", additive);
    v("lengthScale", lengthScale);
    v("texture", texture);
    v("randomSeed", randomSeed);
    v("emission", emission);
}

}  // namespace platform
