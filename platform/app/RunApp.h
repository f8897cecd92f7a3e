#pragma once
// Running the executable: the engine built for its options, with every service, and the
// front end that plays it (platform/core/App.h).

#include "platform/core/App.h"

namespace platform {

// Steps frames of a fixed duration with no window or sound device.
int RunHeadless(Engine& engine, const AppOptions& options);
// Builds the engine for the options and runs the front end. The headless and
// scenario runners load options.scene first; the window front end loads it
// itself once its window and GL context exist.
int RunApp(const AppOptions& options);

}  // namespace platform
