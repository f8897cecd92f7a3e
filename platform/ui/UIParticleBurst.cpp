/*
 * Throws out particles from the centre of a rectangle, moves them and fades them. Play adds to
 * parts_, Update ages them and removes the finished ones, and Populate draws the rest. Motion is
 * kept in canvas units and scaled only when drawn, so a new canvas scale also fits a running
 * burst. LayoutGroup only hands its settings to the visitor here.
 */
#include "platform/ui/UIParticleBurst.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Time.h"
#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::UIParticleBurst, "UIParticleBurst")
MINIMART_COMPONENT_NAMED(platform::LayoutGroup, "LayoutGroup")

float UIParticleBurst::Random01() {
    // The state must never be 0, or these shifts would give 0 for ever.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(rng_ & 0xffffff) / float(0x1000000);
}

// Particles still in flight are kept, so bursts can overlap.
void UIParticleBurst::Play() {
    for (int i = 0; i < count; ++i) {
        Part p;
        // Direction 90 with spread 140 gives angles from 20 up to 160 degrees.
        float a = glm::radians(direction + (Random01() - 0.5f) * spread);
        float s = speed * (0.6f + 0.8f * Random01());
        p.velocity = Vec2(std::cos(a), std::sin(a)) * s;
        p.life = lifetime * (0.75f + 0.5f * Random01());
        p.angle = Random01() * 360.0f;
        parts_.push_back(p);
    }
}

void UIParticleBurst::OnEnable() {
    if (playOnAwake) Play();
}

void UIParticleBurst::Update() {
    float dt = Time::unscaledDeltaTime();
    if (repeatInterval > 0 && (sinceBurst_ += dt) >= repeatInterval) {
        // Starting again from 0 means a long frame brings one burst, not several to catch up.
        sinceBurst_ = 0;
        Play();
    }
    for (Part& p : parts_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.offset += p.velocity * dt;
        p.angle += spin * dt;
    }
    std::erase_if(parts_, [](const Part& p) { return p.age >= p.life; });
}

void UIParticleBurst::Populate(UIDrawList& list, const UIPaint& paint) {
    if (parts_.empty()) return;
    // The name is remembered even when no sprite is found, so a failed lookup is not repeated each
    // frame.
    if (spriteName != resolvedName_) {
        resolvedName_ = spriteName;
        sprite_ = TextureLibrary::GetSprite(spriteName);
    }
    const Texture* tex = sprite_ ? sprite_->texture.get() : nullptr;
    Vec2 c(paint.rect.x + paint.rect.z * 0.5f, paint.rect.y + paint.rect.w * 0.5f);
    Vec4 base = DrawColor(paint);
    for (const Part& p : parts_) {
        float t = p.age / p.life;
        float size = (startSize + (endSize - startSize) * t) * paint.scale;
        Vec2 pos = c + p.offset * paint.scale;
        Vec4 col = base;
        // Full alpha for the first 70% of the life, then a straight fade: at t = 0.85 half is
        // left.
        col.a *= t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
        list.AddQuad(tex, pos - size * 0.5f, pos + size * 0.5f, Vec2(0), Vec2(1), col);
    }
}

void UIParticleBurst::Fields(FieldVisitor& v) {
    v("sprite", spriteName);
    GraphicFields(v);
    v("count", count);
    v("lifetime", lifetime);
    v("speed", speed);
    v("gravity", gravity);
    v("startSize", startSize);
    v("endSize", endSize);
    v("spread", spread);
    v("direction", direction);
    v("spin", spin);
    v("playOnAwake", playOnAwake);
    v("repeatInterval", repeatInterval);
}

void LayoutGroup::Fields(FieldVisitor& v) {
    v("direction", direction);
    v("spacing", spacing);
    v("padding", padding);
    v("cellSize", cellSize);
    v("childAlignment", childAlignment);
}

}  // namespace platform
