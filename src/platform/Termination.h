#pragma once
// Turns SIGTERM, SIGINT, SIGHUP and the end of the desktop session into one
// call on the GUI thread, so that they end the program the same orderly way
// as its own exit command.
#include <functional>

namespace velix::platform {

// Call once, after the application object exists and before anything can
// block in a loop of its own (the first message box): from then on the
// signals no longer end the program by their default action.
void onTerminationRequest(std::function<void()> handler);

} // namespace velix::platform
