#pragma once
// Particle effects: billboards emitted at a rate over time and in bursts, moved by
// speed and gravity, with size and colour changing over their life. Rain, dust,
// sparkles and glow are all this one component with different fields.
//
// Scene fields (flat): playOnAwake, looping, duration, startLifetime, startSpeed,
// startSize, endSize, startColor, endColor, gravityModifier, maxParticles,
// shape ("Cone", "Sphere", "Box"), shapeRadius, shapeAngle (degrees), shapeBox (vec3),
// simulationSpace ("World" or "Local"), additive, lengthScale (stretch along the
// velocity; rain), texture (default "SoftCircle"), randomSeed;
// and the record "emission": { "enabled", "rateOverTime", "bursts": [ { "time", "count",
// "cycles", "interval" } ] }.
// Emitted along its object's up axis (+Y), like a fountain; rotate it to aim.
//
// Only a drawn effect is simulated every frame. Without a renderer (headless) nothing
// sees particles, so an effect only notes the frames that went by and simulates them
// when something asks for its state (the particles, their count, its time) or changes
// it (Play, Stop, Emit ...). Frames further back than a particle can live are then only
// counted, as nothing emitted in them could be alive. The seed is drawn from the
// engine's random source at Awake either way, and the particles draw from their own
// stream, so whether and when they are simulated never moves the numbers game code draws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Texture;

struct ParticleBurst {
    float time = 0;
    int count = 10;
    int cycles = 1;
    float interval = 0.5f;
    void Fields(FieldVisitor& v) {
        v("time", time);
        v("count", count);
        v("cycles", cycles);
        v("interval", interval);
    }
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second; may change every frame
    std::vector<ParticleBurst> bursts;
    size_t burstCount() const { return bursts.size(); }
    void ClearBursts() { bursts.clear(); }
    void SetBursts(std::vector<ParticleBurst> b) { bursts = std::move(b); }
    void Fields(FieldVisitor& v) {
        v("enabled", enabled);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
    }
};

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float sizeFactor = 1;
};

class ParticleSystem final : public Behaviour<ParticleSystem> {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;
    float startLifetime = 2;
    float startSpeed = 2;
    float startSize = 0.2f;
    float endSize = 0.2f;
    Vec4 startColor{1, 1, 1, 1};
    Vec4 endColor{1, 1, 1, 0};
    float gravityModifier = 0;
    int maxParticles = 1000;
    std::string shape = "Cone";
    float shapeRadius = 0.2f;
    float shapeAngle = 25;
    Vec3 shapeBox{1, 1, 1};
    std::string simulationSpace = "World";
    bool additive = false;
    float lengthScale = 0;
    std::string texture = "SoftCircle";
    int randomSeed = 0;  // 0: a seed from the engine's random source
    ParticleEmission emission;

    void Play();
    // Stops emitting; particles alive live out their life (or vanish with clear).
    void Stop(bool clear = false);
    void Pause();
    void Clear();
    void Emit(int count);
    bool isPlaying();
    bool isEmitting();
    float time();
    int particleCount();
    const std::vector<Particle>& particles();
    bool worldSpace() const { return simulationSpace != "Local"; }
    // Advances the simulation (a drawn effect does this every frame with game time).
    void Simulate(float dt);
    // Frames noted and not yet simulated (headless).
    int pendingFrames() const;
    Texture* particleTexture();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    float Random01();
    // Simulates the frames noted so far.
    void CatchUp();
    // One frame; without `spawn` nothing is emitted (a frame too old for it to matter).
    void Step(float dt, bool spawn);
    struct PendingRun {
        float dt;
        int frames;
    };
    std::vector<PendingRun> pending_;
    class RenderSystem* system_ = nullptr;
    std::vector<Particle> particles_;
    std::vector<int> burstCyclesDone_;
    float time_ = 0;
    float emitAccumulator_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    uint32_t rng_ = 0;
    std::shared_ptr<Texture> texture_;
    std::string textureName_;
};

}  // namespace platform
