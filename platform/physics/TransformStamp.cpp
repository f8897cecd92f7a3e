#include "platform/physics/TransformStamp.h"

namespace platform {

// Until the core reports moves, every query syncs.
uint64_t TransformStamp() {
    static uint64_t n = 0;
    return ++n;
}

}  // namespace platform
