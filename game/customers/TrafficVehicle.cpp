#include "game/customers/TrafficVehicle.h"

#include <cmath>
#include <cstring>

#include "game/customers/HumanRagdollSwitch.h"
#include "game/customers/KillNPC.h"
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
    distance_ = std::fmod(distance_ + speed * Time::deltaTime(), length_);
    Place();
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
    if (other.gameObject && KillNPC::Takes(other.gameObject)) LeaveRagdoll(*other.gameObject);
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
