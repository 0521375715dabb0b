#pragma once
// Turns SIGTERM, SIGINT and the end of the desktop session into one call on
// the GUI thread, so that they end the program the same orderly way as its
// own exit command.
#include <functional>

namespace velix::platform {

// Call once, after the application object exists.
void onTerminationRequest(std::function<void()> handler);

} // namespace velix::platform
