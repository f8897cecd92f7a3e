/*
 * Keeps a line and an end marker leading from the player to the active target. SpawnObject starts
 * a routine that calls UpdatePath once per frame until there is no target left, then hides the
 * marker. Targets reach the drawer through the static instance, or through lastActivated when none
 * was awake yet.
 */
#include "game/core/CollectableSpawner.h"

#include "platform/core/SceneObject.h"

using namespace platform;

MINIMART_COMPONENT(CollectableSpawner)

void CollectableSpawner::Fields(FieldVisitor& v) {
    v("player", player);
    v("Path", Path);
    v("pathHeightOffset", pathHeightOffset);
    v("endMarker", endMarker);
    v("endMarkerHeight", endMarkerHeight);
    v("activeInstance", activeInstance);
}

void CollectableSpawner::Awake() {
    if (!instance) instance = this;
    // Only the drawer that holds instance takes over a waiting target, and a target it already has
    // wins. The waiting one is cleared below in either case.
    if (instance == this && !activeInstance && lastActivated) activeInstance = lastActivated;
    lastActivated = Ref<Collectable>();
}

void CollectableSpawner::Start() {
    // A target activated before the drawer woke up.
    if (activeInstance && !DrawPathCoroutine) SpawnObject();
}

void CollectableSpawner::OnDisable() {
    // Hidden: the engine ends the routine with the object; the handle goes with it.
    DrawPathCoroutine = RoutineHandle();
}

void CollectableSpawner::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CollectableSpawner::SpawnObject() {
    // The old routine is stopped first, so two never move the same line.
    if (DrawPathCoroutine) StopCoroutine(DrawPathCoroutine);
    DrawPathCoroutine = RoutineHandle();
    if (!activeInstance || !gameObject().activeInHierarchy() || !enabled()) return;
    DrawPathCoroutine = StartCoroutine(DrawToCollectable());
}

bool CollectableSpawner::UpdatePath(NavMeshPath& path) {
    Collectable* target = activeInstance.Get();
    if (!target) return false;
    Vec3 from = player ? player->position() : transform().position();
    // A failed path search still returns true: the routine carries on and tries again next frame.
    // Only a missing target ends it.
    if (!NavMesh::CalculatePath(from, target->transform().position(), kAllNavAreas, path)) return true;
    LineRenderer* line = Path.Get();
    if (!line) return true;
    // Rebuilt in place: the same points, moved.
    line->SetPositionCount(int(path.corners.size()));
    // With the default offset, a corner at height 0 gives a line point at 1.25.
    for (size_t i = 0; i < path.corners.size(); ++i)
        line->SetPosition(int(i), path.corners[i] + Vec3(0, pathHeightOffset, 0));
    if (Transform* beacon = endMarker.Get(); beacon && !path.corners.empty()) {
        beacon->SetPosition(path.corners.back() + Vec3(0, endMarkerHeight, 0));
        if (!beacon->gameObject().activeSelf()) beacon->gameObject().SetActive(true);
    }
    return true;
}

Routine CollectableSpawner::DrawToCollectable() {
    // One path object serves all frames of the routine.
    NavMeshPath path;
    while (UpdatePath(path)) co_await NextFrame();
    // No target: nothing to stand over.
    if (endMarker) endMarker->gameObject().SetActive(false);
    // An empty handle tells SpawnObject that there is no routine to stop.
    DrawPathCoroutine = RoutineHandle();
}
