// NavigationWorld: the agents' steering. Each frame every agent is brought into the
// crowd (or moved in it where code put it), Detour's crowd moves them all, and each
// character is put where its agent now stands; the last stretch to the destination is
// walked straight, so it ends exactly on the destination's x and z.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/nav/NavigationWorldInternal.h"

namespace platform {

using namespace nav;

namespace {
// The distance across the floor, heights aside.
float Dist2D(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

// Only registers the agent: with crowdIndex at -1, the next SyncIn finds its place on the mesh and
// adds it to the crowd. Adding it twice to the same world does nothing, so agents_ holds no
// duplicates.
void NavigationWorld::AddAgent(NavMeshAgent* a) {
    AgentSteering& st = a->steering_;
    if (st.world == this) return;
    st.world = this;
    st.crowdIndex = -1;
    st.hasWritten = false;
    // A destination given before registration, or kept from an earlier stay, is requested afresh,
    // because a new crowd slot has no target.
    if (st.hasDestination) st.destinationDirty = true;
    agents_.push_back(a);
}

void NavigationWorld::RemoveAgent(NavMeshAgent* a) {
    AgentSteering& st = a->steering_;
    if (st.world != this) return;
    // Must come before world is cleared and while the index is still known, or the slot in the
    // crowd would stay taken. The destination is left in the steering state for a later AddAgent.
    RemoveFromCrowd(*a);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
    st.world = nullptr;
    st.velocity = Vec3(0);
}

void NavigationWorld::RemoveFromCrowd(NavMeshAgent& a) {
    AgentSteering& st = a.steering_;
    if (crowd_ && st.crowdIndex >= 0) crowd_->removeAgent(st.crowdIndex);
    st.crowdIndex = -1;
}

// Both updates and inserts: with a negative crowdIndex it adds the agent at st.meshPos, so the
// caller must set meshPos first. A full crowd leaves crowdIndex at -1, which AddToCrowd checks.
void NavigationWorld::ApplyParams(NavMeshAgent& a, bool approaching) {
    AgentSteering& st = a.steering_;
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.01f);
    // Stopping only caps the speed at zero; the crowd keeps its target, so clearing isStopped lets
    // the agent walk on without a new request.
    p.maxSpeed = a.isStopped ? 0.0f : std::max(a.speed, 0.0f);
    // On the last stretch (and once arrived) it looks at nobody, so others cannot
    // push it off its place or keep it from reaching it; they still go round it.
    bool social = a.avoidance && !approaching;
    // A radius of 0.5 looks 6 m around for neighbours; zero makes the crowd find none for this
    // agent.
    p.collisionQueryRange = social ? p.radius * 12.0f : 0.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (social) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    p.queryFilterType = 0;
    p.userData = &a;
    if (st.crowdIndex >= 0)
        crowd_->updateAgentParameters(st.crowdIndex, &p);
    else {
        float pos[3] = {st.meshPos.x, st.meshPos.y, st.meshPos.z};
        st.crowdIndex = crowd_->addAgent(pos, &p);
    }
}

bool NavigationWorld::AddToCrowd(NavMeshAgent& a) {
    AgentSteering& st = a.steering_;
    Vec3 pos = a.transform().position();
    // Half extents of the search box: a radius of 0.3 still searches 1 m to each side, a radius of
    // 0.8 searches 1.6 m.
    float ext[3] = {std::max(a.radius * 2, 1.0f), a.height, std::max(a.radius * 2, 1.0f)};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(pos, ext, ref, onMesh)) {
        // SyncIn tries again at each update while the agent is off the mesh, so the warning is
        // given once and rearmed only when the agent gets in.
        if (!st.warnedOffMesh)
            Log::Warning("NavMeshAgent on '" + a.gameObject().Path() + "' is not on the navigation mesh");
        st.warnedOffMesh = true;
        return false;
    }
    st.meshPos = onMesh;
    ApplyParams(a, false);
    if (st.crowdIndex < 0) {
        Log::Error("Navigation: too many agents (" + std::to_string(kMaxAgents) + " at most)");
        return false;
    }
    st.warnedOffMesh = false;
    st.finalApproach = false;
    st.arrived = false;
    if (st.hasDestination) st.destinationDirty = true;
    st.hasWritten = false;
    return true;
}

// Moves an existing crowd agent by rewriting its state, which keeps its slot and parameters. If no
// polygon is near pos, nothing changes and the crowd agent stays where it was.
void NavigationWorld::PlaceOnMesh(NavMeshAgent& a, const Vec3& pos) {
    AgentSteering& st = a.steering_;
    float ext[3] = {std::max(a.radius * 2, 1.0f), a.height, std::max(a.radius * 2, 1.0f)};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(pos, ext, ref, onMesh)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(st.crowdIndex);
    float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    // The corridor has to start on the polygon under npos, so it shrinks to that one polygon. This
    // drops the route, and SyncIn marks the destination dirty to have it planned again.
    ag->corridor.reset(ref, p);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, p);
    ag->ncorners = 0;
    st.meshPos = onMesh;
}

void NavigationWorld::RequestTarget(NavMeshAgent& a) {
    AgentSteering& st = a.steering_;
    // Cleared before the lookup, so a destination that is off the mesh is tried once and not at
    // every update.
    st.destinationDirty = false;
    st.arrived = false;
    st.finalApproach = false;
    // Turns avoidance back on if an earlier final approach had switched it off.
    ApplyParams(a, false);
    unsigned int ref = 0;
    Vec3 onMesh;
    // The destination may lie up to 1 m off on x and z and 2 m in height; beyond that the path is
    // invalid and the crowd drops its target.
    if (!NearestPoly(st.destination, kEndExtents, ref, onMesh)) {
        st.pathStatus = NavMeshPathStatus::PathInvalid;
        crowd_->resetMoveTarget(st.crowdIndex);
        return;
    }
    float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    crowd_->requestMoveTarget(st.crowdIndex, ref, p);
    // Provisional, as the crowd plans the route during its own updates; SyncOut lowers it to
    // PathPartial when the corridor ends short of the target.
    st.pathStatus = NavMeshPathStatus::PathComplete;
}

void NavigationWorld::SyncIn(NavMeshAgent& a) {
    AgentSteering& st = a.steering_;
    if (st.crowdIndex < 0 && !AddToCrowd(a)) return;
    Vec3 pos = a.transform().position();
    // Anything that shifts the position since the last SyncOut counts as a placement, a moved
    // parent included. The tolerance is a tenth of a millimetre.
    if (st.hasWritten && glm::length(pos - st.lastWritten) > 1e-4f) {
        // Code put the character somewhere else (a spawn point): take it from there.
        PlaceOnMesh(a, pos);
        st.arrived = false;
        st.finalApproach = false;
        st.hasWritten = false;
        if (st.hasDestination) st.destinationDirty = true;
    }
    if (st.destinationDirty) RequestTarget(a);
    // Speed and isStopped may be written at any time, so they are compared here; the other fields
    // reach the crowd with the next ApplyParams.
    float maxSpeed = a.isStopped ? 0.0f : a.speed;
    if (crowd_->getAgent(st.crowdIndex)->params.maxSpeed != maxSpeed)
        ApplyParams(a, st.finalApproach || st.arrived);
}

// Casts a ray along the mesh from the agent's polygon. Detour reports t as the share of the way to
// the first wall, 0.4 for a wall at 40 percent, and a huge value when the end is reached. A failed
// query counts as blocked.
bool NavigationWorld::OpenFloor(const dtCrowdAgent& ag, const Vec3& to) const {
    float end[3] = {to.x, to.y, to.z};
    float t = 0, normal[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    dtQueryFilter filter;
    if (dtStatusFailed(build_->query->raycast(ag.corridor.getFirstPoly(), ag.npos, end, &filter, &t, normal,
                                              visited, &nvisited, 16)))
        return false;
    return t >= 1.0f;
}

// Copies the crowd's result to the character in one of three ways: held in place once arrived,
// walked straight on the final approach, or led by the crowd otherwise.
void NavigationWorld::SyncOut(NavMeshAgent& a, float dt) {
    AgentSteering& st = a.steering_;
    if (st.crowdIndex < 0) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(st.crowdIndex);
    Transform& t = a.transform();
    Vec3 before = st.hasWritten ? st.lastWritten : t.position();
    Vec3 next;
    if (st.arrived) {
        // Standing on its place: nothing moves it.
        float p[3] = {st.meshPos.x, st.meshPos.y, st.meshPos.z};
        // Puts the crowd's copy back too, in case the update shifted it.
        dtVcopy(ag->npos, p);
        dtVset(ag->vel, 0, 0, 0);
        st.velocity = Vec3(0);
        st.remaining = 0;
        if (!st.hasWritten) {
            t.SetPosition(Vec3(st.destination.x, st.meshPos.y, st.destination.z));
            st.lastWritten = t.position();
            st.hasWritten = true;
        }
        return;
    }
    Vec3 npos(ag->npos[0], ag->npos[1], ag->npos[2]);
    bool targetValid = st.hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial;
    Vec3 targetOnMesh(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]);
    if (ag->partial) st.pathStatus = NavMeshPathStatus::PathPartial;
    // Near the end (and with nothing but open floor in between) it walks the last
    // stretch straight: the crowd brakes ever more gently there, and others
    // standing about must not keep it from its place.
    float approach = std::max(1.0f, a.radius * 3.0f);
    // With a radius of 0.3 the last stretch starts at 1 m, with 0.5 at 1.5 m. The target must also
    // be valid and not partial, so an agent whose route ends short never cuts across.
    if (!st.finalApproach && targetValid && Dist2D(npos, targetOnMesh) <= approach &&
        Dist2D(targetOnMesh, st.destination) <= kEndExtents[0] && OpenFloor(*ag, targetOnMesh)) {
        st.finalApproach = true;
        // From here the crowd has no target, so targetValid turns false; the finalApproach flag
        // alone carries the walk on through later frames.
        crowd_->resetMoveTarget(st.crowdIndex);
        ApplyParams(a, true);
    }
    if (st.finalApproach) {
        // Starts from the last written place and not from npos, so the crowd's own move in this
        // update is not added to the step.
        Vec3 from = before;
        Vec3 to(st.destination.x, from.y, st.destination.z);
        float d = Dist2D(from, to);
        float step = std::max(a.speed, 0.1f) * dt;
        // At speed 3 and dt 0.02 the step is 0.06: from 0.15 away the distance goes to 0.09, then
        // 0.03, and the third step lands on the destination. A distance of zero takes the first
        // branch, so nothing is divided by zero.
        Vec3 flat = d <= step ? to : from + (to - from) * (step / d);
        float p[3] = {flat.x, flat.y, flat.z};
        // Keep the crowd's copy on the mesh (the destination itself may lie just off it).
        ag->corridor.movePosition(p, const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery()),
                                  crowd_->getFilter(0));
        dtVcopy(ag->npos, ag->corridor.getPos());
        dtVset(ag->vel, 0, 0, 0);
        st.meshPos = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        if (d <= step) {
            next = Vec3(st.destination.x, st.meshPos.y, st.destination.z);
            st.arrived = true;
            st.finalApproach = false;
        } else {
            // x and z come from the straight line, the height from the mesh below it.
            next = Vec3(flat.x, st.meshPos.y, flat.z);
        }
    } else {
        next = npos;
        st.meshPos = npos;
    }
    t.SetPosition(next);
    // Read back because a parent's transform can round the value; SyncIn compares against what
    // position() returns and would otherwise see a placement.
    Vec3 written = t.position();
    if (st.arrived) {
        // Exactly on the destination's x and z, whatever the parent chain does to floats.
        if (written.x != st.destination.x || written.z != st.destination.z) {
            t.SetPosition(Vec3(st.destination.x, next.y, st.destination.z));
            written = t.position();
        }
    }
    st.lastWritten = written;
    st.hasWritten = true;
    // Taken from the distance really covered, so it also holds on the final approach, where the
    // crowd's own velocity is zero.
    st.velocity = dt > 0 ? (next - before) / dt : Vec3(0);
    if (st.arrived) st.velocity = Vec3(0);
    // The straight distance across the floor, not the length of the route.
    st.remaining = st.arrived ? 0.0f : Dist2D(next, st.destination);
    if (a.updateRotation) {
        Vec3 flatVel(st.velocity.x, 0, st.velocity.z);
        // Below this speed the direction means little, so a standing character keeps its facing.
        if (glm::length(flatVel) > 1e-3f) {
            Quat want = LookRotation(glm::normalize(flatVel));
            Quat have = t.rotation();
            float angle = glm::degrees(glm::angle(glm::inverse(have) * want));
            float maxTurn = a.angularSpeed * dt;
            // At 120 degrees per second and dt 0.02 it may turn 2.4 degrees; if 90 are needed,
            // slerp gets 2.4 / 90, about 0.027. Tiny angles snap, which avoids dividing by almost
            // zero.
            t.SetRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(have, want, maxTurn / angle));
        }
    }
}

void NavigationWorld::AddObstacle(NavMeshObstacle* o) {
    if (o->world_ == this) return;
    o->world_ = this;
    o->crowdIndex_ = -1;
    // No real radius is negative, so the first PlaceObstacles sees a change and applies the
    // parameters.
    o->appliedRadius_ = -1;
    obstacles_.push_back(o);
}

void NavigationWorld::RemoveObstacle(NavMeshObstacle* o) {
    if (o->world_ != this) return;
    if (crowd_ && o->crowdIndex_ >= 0) crowd_->removeAgent(o->crowdIndex_);
    o->crowdIndex_ = -1;
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), o), obstacles_.end());
    o->world_ = nullptr;
}

void NavigationWorld::PlaceObstacles() {
    for (NavMeshObstacle* o : obstacles_) {
        Vec3 at = o->worldCenter();
        float r = std::max(o->radius, 0.05f);
        float ext[3] = {std::max(r * 2, 1.0f), std::max(o->height, 0.1f), std::max(r * 2, 1.0f)};
        unsigned int ref = 0;
        Vec3 onMesh;
        // Off the walkable floor (on the road, in mid-air) it is in nobody's way.
        if (!NearestPoly(at, ext, ref, onMesh) ||
            glm::length(Vec3(onMesh.x - at.x, 0, onMesh.z - at.z)) > r) {
            // Gives the slot back; the obstacle is added again once it stands on the floor. With a
            // radius of 0.5, a nearest mesh point 0.7 away sideways is found but counts as off.
            if (o->crowdIndex_ >= 0) crowd_->removeAgent(o->crowdIndex_);
            o->crowdIndex_ = -1;
            continue;
        }
        float p[3] = {onMesh.x, onMesh.y, onMesh.z};
        if (o->crowdIndex_ < 0 || o->appliedRadius_ != r) {
            // Still, heedless of the others, on no path: the others do all the going round.
            dtCrowdAgentParams params{};
            params.radius = r;
            params.height = std::max(o->height, 0.1f);
            params.maxAcceleration = 0.01f;
            params.maxSpeed = 0;
            params.collisionQueryRange = 0;
            params.pathOptimizationRange = 0;
            params.updateFlags = 0;
            params.separationWeight = 0;
            params.userData = nullptr;
            if (o->crowdIndex_ >= 0)
                crowd_->updateAgentParameters(o->crowdIndex_, &params);
            else
                o->crowdIndex_ = crowd_->addAgent(p, &params);
            o->appliedRadius_ = r;
            // The crowd is full: the index stays negative, so the next update tries again.
            if (o->crowdIndex_ < 0) continue;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(o->crowdIndex_);
        // The obstacle is carried to its place by hand, and its velocities are zeroed because the
        // others' avoidance reads them and should see it standing still.
        ag->corridor.reset(ref, p);
        dtVcopy(ag->npos, p);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
}

// The order matters: obstacles and code's changes go in before the crowd moves, and results come
// out after. With dt at zero the crowd stands still, but placements and new destinations are still
// taken in. Without agents, obstacles are not placed either.
void NavigationWorld::UpdateAgents(float dt) {
    if (agents_.empty() || !Ready() || !crowd_) return;
    PlaceObstacles();
    for (size_t i = 0; i < agents_.size(); ++i) SyncIn(*agents_[i]);
    if (dt > 0) crowd_->update(dt, nullptr);
    for (size_t i = 0; i < agents_.size(); ++i) SyncOut(*agents_[i], dt);
}

}  // namespace platform
