#pragma once
// Marks static colliders (on this object and, by default, its children) as the
// geometry of the navigation mesh, which is built when the scene loads.
// Walkable geometry gives floors to stand on; non-walkable only blocks. An obstacle can
// block more than its colliders: `margin` metres more all round (a path keeps clear of
// it by that much more than the agents' radius), and at least `minHeight` metres tall
// (a low thing, a pallet, would otherwise be stepped over).

#include "platform/core/Component.h"

namespace platform {

class NavigationStatic final : public Behaviour<NavigationStatic> {
public:
    bool walkable = true;
    bool includeChildren = true;
    float margin = 0;     // non-walkable only
    float minHeight = 0;  // non-walkable only
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
