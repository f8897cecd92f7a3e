#pragma once
// The guide line: from the player to the most recently activated guide target,
// along the navigation mesh around shelves and walls, refreshed every frame.

#include "game/core/Collectable.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/nav/NavMesh.h"
#include "platform/render/LineRenderer.h"

class CollectableSpawner : public platform::Behaviour<CollectableSpawner> {
public:
    static inline CollectableSpawner* instance = nullptr;
    // A target activated while there was no drawer; a drawer that wakes up takes it over.
    static inline platform::Ref<Collectable> lastActivated;

    // Follows the player; the line starts here.
    platform::Ref<platform::Transform> player;
    platform::Ref<platform::LineRenderer> Path;
    // Height of the line above the path's corners.
    float pathHeightOffset = 1.25f;
    // A beacon standing over the line's end, `endMarkerHeight` above the floor: a line on
    // the floor ends out of sight under the view once the player is within a few steps of
    // it, the beacon stays at eye level. Shown while there is a line to a target.
    platform::Ref<platform::Transform> endMarker;
    float endMarkerHeight = 1.2f;
    platform::Ref<Collectable> activeInstance;
    platform::RoutineHandle DrawPathCoroutine;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(platform::FieldVisitor& v) override;

    // Restarts the drawing routine for the current target. While the drawer is hidden
    // the target is only recorded.
    void SpawnObject();
    platform::Routine DrawToCollectable();

    // One refresh of the line towards the target: false when there is no target.
    // A path that cannot be found leaves the line as it was.
    bool UpdatePath(platform::NavMeshPath& path);
};
