#include "platform/core/WallClock.h"

#include <ctime>

namespace platform {

std::string WallClockText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r, not localtime: that one's result is shared by every thread calling it.
    if (!localtime_r(&now, &local)) return {};
    char text[64];
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace platform
