#include "game/customers/TrafficVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/customers/HumanRagdollSwitch.h"
#include "game/customers/KillNPC.h"
#include "game/customers/ZebraCrossing.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

MINIMART_COMPONENT(TrafficVehicle)

using namespace platform;

namespace {
// The joints of a person body, as the customer clips name them.
const char* const kJoints[] = {"Hips",
                               "Hips/Spine",
                               "Hips/Spine/Head",
                               "Hips/Spine/ArmL",
                               "Hips/Spine/ArmL/ForearmL",
                               "Hips/Spine/ArmR",
                               "Hips/Spine/ArmR/ForearmR",
                               "Hips/LegL",
                               "Hips/LegL/ShinL",
                               "Hips/LegR",
                               "Hips/LegR/ShinR"};

bool IsJointName(const std::string& n) {
    for (const char* j : kJoints) {
        const char* base = std::strrchr(j, '/');
        if (n == (base ? base + 1 : j)) return true;
    }
    return false;
}

// A part worth copying onto the body: something drawn, nothing that acts (cash, a card).
bool IsLook(const SceneObject& o) {
    if (IsJointName(o.name) || !o.GetComponent<MeshRenderer>()) return false;
    for (auto& c : o.components())
        if (!dynamic_cast<MeshRenderer*>(c.get()) && !dynamic_cast<Transform*>(c.get())) return false;
    return true;
}
}  // namespace

void TrafficVehicle::Measure() {
    cumulative_.clear();
    length_ = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        cumulative_.push_back(length_);
        length_ += glm::length(route[(i + 1) % route.size()] - route[i]);
    }
}

Vec3 TrafficVehicle::PointAt(float s) const {
    if (route.empty()) return transform().position();
    // Not measured yet, or the corners changed since: the first corner until the next frame measures them.
    if (route.size() == 1 || length_ <= 0 || cumulative_.size() != route.size()) return route[0];
    s = std::fmod(s, length_);
    if (s < 0) s += length_;
    // Corners are few (tens); a linear walk is cheaper than it looks.
    size_t i = 0;
    while (i + 1 < cumulative_.size() && cumulative_[i + 1] <= s) ++i;
    Vec3 a = route[i], b = route[(i + 1) % route.size()];
    float seg = glm::length(b - a);
    return seg > 0 ? a + (b - a) * ((s - cumulative_[i]) / seg) : a;
}

void TrafficVehicle::OnEnable() {
    ZebraCrossing::AddCar(this);
}

void TrafficVehicle::OnDisable() {
    ZebraCrossing::RemoveCar(this);
}

void TrafficVehicle::Start() {
    Measure();
    if (route.size() < 2 || length_ <= 0) {
        Log::Warning("TrafficVehicle on " + gameObject().name + ": a route needs two or more distinct corners");
        return;
    }
    distance_ = startDistance;
    Place();
}

void TrafficVehicle::Update() {
    if (cumulative_.size() != route.size()) Measure();
    if (route.size() < 2 || length_ <= 0) return;
    float dt = Time::deltaTime();
    if (current_ < 0) current_ = speed;
    // Where the nose must stand still: the crossing while people use it, the car ahead.
    constexpr float kNone = std::numeric_limits<float>::infinity();
    float stopAt = kNone;
    float gap = GapToCrossing();
    bool occupied = gap >= 0 && crossing->Occupied();
    seenFor_ = occupied ? seenFor_ + dt : 0;
    givingWay_ = occupied && seenFor_ >= reactionTime;
    if (givingWay_) stopAt = gap - stopBefore;
    for (TrafficVehicle* other : ZebraCrossing::cars()) {
        if (other == this || other->route.size() < 2 || std::abs(other->length_ - length_) > 0.01f) continue;
        float ahead = std::fmod(other->distance_ - distance_ + length_, length_);
        stopAt = std::min(stopAt, ahead - frontLength - other->frontLength - followGap);
    }
    // Never faster than it can stop from at an ordinary rate; a stop too close for that
    // takes the hardest braking, and one closer than even that is not made in time.
    float allowed = stopAt == kNone ? speed : std::sqrt(2 * comfortBrake * std::max(stopAt, 0.0f));
    if (current_ > allowed) {
        float need = stopAt > 0.01f ? current_ * current_ / (2 * stopAt) : maxBrake;
        current_ = std::max(0.0f, current_ - std::min(need, maxBrake) * dt);
    } else {
        current_ = std::min({speed, allowed, current_ + accelerationRate * dt});
    }
    // Rolling at walking pace or standing, it bumps no one out of play.
    if (auto* kill = gameObject().GetComponent<KillNPC>()) kill->SetEnabled(current_ > 1.5f);
    distance_ = std::fmod(distance_ + current_ * dt, length_);
    Place();
}

float TrafficVehicle::GapToCrossing() const {
    if (!crossing) return -1;
    Vec3 p = transform().position();
    Vec3 crossingCenter = crossing->transform().position(), crossingSize = crossing->size;
    Vec2 nose(p.x + heading_.x * frontLength, p.z + heading_.z * frontLength);
    Vec2 dir(heading_.x, heading_.z);
    Vec2 lo(crossingCenter.x - crossingSize.x / 2, crossingCenter.z - crossingSize.z / 2);
    Vec2 hi(crossingCenter.x + crossingSize.x / 2, crossingCenter.z + crossingSize.z / 2);
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 2; ++a) {
        if (std::abs(dir[a]) < 1e-6f) {
            if (nose[a] < lo[a] || nose[a] > hi[a]) return -1;
            continue;
        }
        float t1 = (lo[a] - nose[a]) / dir[a], t2 = (hi[a] - nose[a]) / dir[a];
        tmin = std::max(tmin, std::min(t1, t2));
        tmax = std::min(tmax, std::max(t1, t2));
    }
    // Looking only as far as a driver would, so a car on the turn far away ignores it.
    constexpr float kLookAhead = 40.0f;
    if (tmax < 0 || tmin > tmax || tmin > kLookAhead) return -1;
    return std::max(tmin, 0.0f);
}

bool TrafficVehicle::CannotStopBefore() const {
    if (!crossing) return false;
    float v = currentSpeed();
    if (v <= 1.5f) return false;
    // Any part of it on the crossing, or about to be.
    Vec3 p = transform().position();
    for (float along : {frontLength, 0.0f, -frontLength})
        if (crossing->Inside(p + heading_ * along)) return true;
    float gap = GapToCrossing();
    return gap >= 0 && gap < stopBefore + v * reactionTime + v * v / (2 * comfortBrake);
}

void TrafficVehicle::Place() {
    Vec3 p = PointAt(distance_);
    Vec3 d = PointAt(distance_ + steerLookAhead) - PointAt(distance_ - steerLookAhead);
    d.y = 0;
    if (glm::length(d) > 1e-4f) heading_ = glm::normalize(d);
    // The car's models face +x: turn +x onto the heading.
    float yaw = std::atan2(-heading_.z, heading_.x);
    transform().SetPositionAndRotation(p, glm::angleAxis(yaw, Vec3(0, 1, 0)));
}

void TrafficVehicle::OnCollisionEnter(const Collision& other) {
    // Only what KillNPC on this object is about to take; it runs after us.
    auto* kill = gameObject().GetComponent<KillNPC>();
    if (other.gameObject && kill && kill->enabled() && KillNPC::Takes(other.gameObject))
        LeaveRagdoll(*other.gameObject);
}

SceneObject* TrafficVehicle::LeaveRagdoll(SceneObject& victim) {
    if (!ragdollPrefab) return nullptr;
    Transform& vt = victim.transform();
    SceneObject* body = Instantiate(*ragdollPrefab, vt.position(), vt.rotation(), transform().parent());
    body->name = "Ragdoll";
    Transform& bt = body->transform();
    // Dressed like the victim and in its pose of the moment: its drawn parts are
    // copied joint by joint over the template's, and its joints' turns taken over.
    bool dressed = vt.Find("Hips") != nullptr;
    for (const char* path : kJoints) {
        Transform* from = vt.Find(path);
        Transform* to = bt.Find(path);
        if (!to) continue;
        if (from) {
            to->SetLocalPosition(from->localPosition());
            to->SetLocalRotation(from->localRotation());
        }
        if (!dressed || !from) continue;
        for (Transform* c : std::vector<Transform*>(to->children()))
            if (IsLook(c->gameObject())) Destroy(&c->gameObject());
        for (Transform* c : from->children()) {
            if (!IsLook(c->gameObject())) continue;
            SceneObject* copy = Instantiate(c->gameObject(), to);
            copy->layer = body->layer;
        }
    }
    // Thrown along with the car, then pushed off its front and up.
    std::vector<Rigidbody*> bodies;
    body->GetComponentsInChildren<Rigidbody>(bodies);
    for (Rigidbody* rb : bodies) rb->SetVelocity(velocity() * 0.8f);
    if (auto* sw = body->GetComponent<HumanRagdollSwitch>()) {
        Transform* loc = locator ? locator.Get() : &transform();
        sw->OnHit(vt.position(), vt.rotation(), loc);
        sw->CopyVelocitiesToRagdoll(body, loc);
    }
    ++bodies_;
    return body;
}
