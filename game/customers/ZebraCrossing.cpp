/*
 * Arbitrates between cars and people at one crossing. Cars enter a shared list when enabled and
 * ask Occupied whether to give way; in return, Update asks them whether one can no longer stop,
 * and halts the customers who look. Two lists carry over between frames: who is approaching, with
 * their decision to look, and whose agents are halted.
 */
#include "game/customers/ZebraCrossing.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/customers/TrafficVehicle.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"

MINIMART_COMPONENT(ZebraCrossing)

using namespace platform;

namespace {
std::vector<TrafficVehicle*>& Cars() {
    static std::vector<TrafficVehicle*> cars;
    return cars;
}
}  // namespace

const std::vector<TrafficVehicle*>& ZebraCrossing::cars() { return Cars(); }
void ZebraCrossing::AddCar(TrafficVehicle* car) {
    if (std::find(Cars().begin(), Cars().end(), car) == Cars().end()) Cars().push_back(car);
}
void ZebraCrossing::RemoveCar(TrafficVehicle* car) { std::erase(Cars(), car); }

void ZebraCrossing::OnEnable() {
    // Seeded once, so disabling and enabling again continues the random sequence instead of
    // restarting it.
    if (!seeded_) {
        Engine* e = Engine::CurrentOrNull();
        random_.Seed((e ? e->config().seed : 1u) * 2246822519u + 13u);
        seeded_ = true;
    }
}

void ZebraCrossing::OnDisable() {
    // Update no longer runs after this, so customers still held would stand at the kerb with
    // nobody here to release them.
    for (auto& h : held_)
        if (h)
            if (auto* a = h->GetComponent<NavMeshAgent>()) a->isStopped = false;
    held_.clear();
    approaching_.clear();
}

bool ZebraCrossing::Inside(const Vec3& p) const {
    Vec3 c = transform().position();
    return std::abs(p.x - c.x) <= size.x / 2 && std::abs(p.z - c.z) <= size.z / 2;
}

bool ZebraCrossing::OnOrApproaching(const Vec3& p, const Vec3& v) const {
    Vec3 c = transform().position();
    Vec2 lo(c.x - size.x / 2, c.z - size.z / 2), hi(c.x + size.x / 2, c.z + size.z / 2);
    Vec2 at(p.x, p.z);
    // Vector to the nearest point of the rectangle; it is zero on or inside the edge, which
    // returns before the division by d below.
    Vec2 to = glm::clamp(at, lo, hi) - at;
    float d = glm::length(to);
    if (d <= 0) return true;
    if (d > approachMargin) return false;
    // Near it: only who walks towards it, not who has just come off it or walks past.
    return glm::dot(Vec2(v.x, v.z), to / d) > 0.3f;
}

bool ZebraCrossing::Occupied() const {
    if (player && OnOrApproaching(player->position(), playerVelocity_)) return true;
    GameManager* gm = GameManager::instance;
    if (!gm) return false;
    for (const auto& c : gm->customers) {
        if (!c || !c->activeInHierarchy()) continue;
        auto* agent = c->GetComponent<NavMeshAgent>();
        if (OnOrApproaching(c->transform().position(), agent ? agent->velocity() : Vec3(0))) return true;
    }
    return false;
}

void ZebraCrossing::Update() {
    float dt = Time::deltaTime();
    if (player && dt > 0) {
        Vec3 p = player->position();
        // The first sample has no previous position, so the speed is zero rather than a false
        // leap.
        playerVelocity_ = hasLastPlayer_ ? (p - lastPlayer_) / dt : Vec3(0);
        lastPlayer_ = p;
        hasLastPlayer_ = true;
    }
    // A car that could no longer stop before the crossing: whoever looks lets it pass.
    bool danger = std::any_of(Cars().begin(), Cars().end(), [](TrafficVehicle* car) { return car->CannotStopBefore(); });
    GameManager* gm = GameManager::instance;
    std::vector<Ref<SceneObject>> hold;
    std::vector<Approach> still;
    if (gm)
        for (const auto& c : gm->customers) {
            if (!c || !c->activeInHierarchy()) continue;
            auto* agent = c->GetComponent<NavMeshAgent>();
            Vec3 p = c->transform().position();
            bool held = std::any_of(held_.begin(), held_.end(), [&](const Ref<SceneObject>& h) { return h == c; });
            // Waiting stands still, so it counts as approaching while it waits.
            Vec3 v = held ? (transform().position() - p) : (agent ? agent->velocity() : Vec3(0));
            // Someone already on the crossing is never halted there, and drops out of the list, so
            // a later approach draws anew.
            if (Inside(p) || !OnOrApproaching(p, v)) continue;
            auto it = std::find_if(approaching_.begin(), approaching_.end(), [&](const Approach& a) { return a.who == c; });
            // One draw per approach, kept while it lasts; drawing every frame would soon make
            // nearly everyone look.
            Approach a = it != approaching_.end() ? *it : Approach{c, random_.Value() < lookChance};
            still.push_back(a);
            if (a.looks && danger) hold.push_back(c);
        }
    approaching_ = std::move(still);
    // Releases only those this crossing halted, including customers who have since left the
    // manager's list.
    for (auto& h : held_)
        if (h && std::find(hold.begin(), hold.end(), h) == hold.end())
            if (auto* a = h->GetComponent<NavMeshAgent>()) a->isStopped = false;
    for (auto& h : hold)
        if (auto* a = h->GetComponent<NavMeshAgent>()) a->isStopped = true;
    held_ = std::move(hold);
}
