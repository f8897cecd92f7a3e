#pragma once
// Marks static colliders (on this object and, by default, its children) as the
// geometry of the navigation mesh, which is built when the scene loads.
// Walkable geometry gives floors to stand on; non-walkable only blocks.

#include "platform/core/Component.h"

namespace platform {

class NavigationStatic final : public Behaviour<NavigationStatic> {
public:
    bool walkable = true;
    bool includeChildren = true;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
