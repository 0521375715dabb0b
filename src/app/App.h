#pragma once
#include "platform/WebSite.h"

namespace velix::app {

// The program: checks for a display, builds the application and the word
// window, runs the message loop. Returns the exit code. webSite: the maker's
// site, the one fixed at build time unless a caller names another.
int run(int argc, char** argv, const platform::WebSite& webSite = platform::WebSite{});

} // namespace velix::app
