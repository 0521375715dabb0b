#pragma once
// The command line: "--help", "--version" and "--autostart on|off" do their
// work and end the program without needing a display; no argument starts the
// program; one FILE (a dictionary, or a file the editor imports) starts it and
// opens the editor on that file; anything else is a usage error (exit code 2).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velix::desktop {

struct CommandLineOutcome {
    // Set: the program ends with this code, after the output was written to
    // out (results) or err (errors).
    std::optional<int> exitCode;
    // Otherwise the program starts, and the editor opens these files: absolute
    // names (a relative one resolved against the current folder, which the
    // program may leave later), each found to be a readable regular file.
    std::vector<std::string> files;
};

// A FILE that cannot be read ends the program with exit code 1 and one line
// on err that says why.
CommandLineOutcome handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

// The autostart entry: a copy of the menu entry that starts the executable at
// executablePath, with X-GNOME-Autostart-enabled=true.
std::string autostartEntry(const std::string& executablePath);

// $XDG_CONFIG_HOME/autostart/velix.desktop (default ~/.config/autostart/).
std::string autostartPath();

} // namespace velix::desktop
