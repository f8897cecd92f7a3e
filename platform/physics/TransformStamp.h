#pragma once
// A number that changes whenever any transform moves, so queries can skip the
// sync when nothing moved since the last one.

#include <cstdint>

namespace platform {

uint64_t TransformStamp();

}  // namespace platform
