#pragma once
// A burst of sprites flying out of a UI rectangle and fading: coins when money comes
// in, sparkles for a reward. Play() starts a burst; runs in unscaled time so it shows
// on a paused screen too.
// Scene fields: sprite (default "Coin"), count, lifetime, speed, gravity (canvas units
// per second squared, negative falls), startSize, endSize, color, spread (degrees),
// direction (degrees, 90 up), spin, playOnAwake, repeatInterval (seconds between
// bursts while shown; 0 plays only when asked).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace platform {

struct Sprite;

class UIParticleBurst final : public GraphicBehaviour<UIParticleBurst> {
public:
    UIParticleBurst() { raycastTarget = false; }
    std::string spriteName = "Coin";
    int count = 16;
    float lifetime = 1.0f;
    float speed = 700;
    float gravity = -1400;
    float startSize = 56;
    float endSize = 28;
    float spread = 140;
    float direction = 90;
    float spin = 0;
    bool playOnAwake = false;
    float repeatInterval = 0;

    void Play();
    void Stop() { parts_.clear(); }
    bool isPlaying() const { return !parts_.empty(); }
    int particleCount() const { return static_cast<int>(parts_.size()); }

    void OnEnable() override;
    void Update() override;
    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    struct Part {
        Vec2 offset{0}, velocity{0};
        float age = 0, life = 1, angle = 0;
    };
    float Random01();
    std::vector<Part> parts_;
    std::shared_ptr<Sprite> sprite_;
    std::string resolvedName_;
    uint32_t rng_ = 0x2545F491u;
    float sinceBurst_ = 0;
};

// Lays out its children in a row, a column or a grid (waiting items, shop buttons).
// Scene fields: direction ("Horizontal", "Vertical", "Grid"), spacing, padding
// (left, right, top, bottom), cellSize (grid), childAlignment ("UpperLeft", ...).
class LayoutGroup final : public Behaviour<LayoutGroup> {
public:
    std::string direction = "Horizontal";
    float spacing = 10;
    Vec4 padding{0};
    Vec2 cellSize{100, 100};
    std::string childAlignment = "UpperLeft";
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
