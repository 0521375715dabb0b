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

// True once one of the signals has arrived. Code that blocks the GUI thread
// outside the event loop (the update check's HTTP request) polls it and gives
// up, so that the handler runs within a second.
bool terminationRequested();

} // namespace velix::platform
