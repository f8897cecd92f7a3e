/*
 * Names the marker's settings for the field visitor; the marker does no work itself, and
 * NavigationWorld::Gather reads its values.
 */
#include "platform/nav/NavigationStatic.h"

#include "platform/core/Fields.h"

MINIMART_COMPONENT_NAMED(platform::NavigationStatic, "NavigationStatic")

namespace platform {

void NavigationStatic::Fields(FieldVisitor& v) {
    v("walkable", walkable);
    v("includeChildren", includeChildren);
    v("margin", margin);
    v("minHeight", minHeight);
}

}  // namespace platform
