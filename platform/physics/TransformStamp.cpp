/*
 * Forwards Transform's change counter, so callers need not include Transform.h.
 */
#include "platform/physics/TransformStamp.h"

#include "platform/core/Transform.h"

namespace platform {

uint64_t TransformStamp() {
    return Transform::ChangeCount();
}

}  // namespace platform
