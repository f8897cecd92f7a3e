#pragma once
// The local date and time now, as text: for log lines and the stamps of kept copies. Safe
// from any thread (the save writer stamps its copies on its own).

#include <string>

namespace platform {

// `format` as std::strftime takes it, e.g. "%Y%m%d-%H%M%S".
std::string WallClockText(const char* format);

}  // namespace platform
