#pragma once

namespace velix::app {

// The program: checks for a display, builds the application and the word
// window, runs the message loop. Returns the exit code.
int run(int argc, char** argv);

} // namespace velix::app
