#pragma once
// The command line: "--help", "--version" and "--autostart on|off" do their
// work and end the program without needing a display; no argument starts the
// program; anything else is a usage error (exit code 2).
#include <optional>
#include <ostream>
#include <string>

namespace velix::app {

// nullopt: start the program. Otherwise the exit code, after the output was
// written to out (results) or err (errors).
std::optional<int> handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

// The autostart entry: a copy of the menu entry that starts the executable at
// executablePath, with X-GNOME-Autostart-enabled=true.
std::string autostartEntry(const std::string& executablePath);

// $XDG_CONFIG_HOME/autostart/velix.desktop (default ~/.config/autostart/).
std::string autostartPath();

} // namespace velix::app
