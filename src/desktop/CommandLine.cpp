#include "desktop/CommandLine.h"

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "desktop/DesktopEntry.h"
#include "platform/Text.h"

#include <QStandardPaths>

#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

namespace velix::desktop {

namespace fs = std::filesystem;

namespace {

void printHelp(std::ostream& out) {
    out << core::text::CommandLineUsage << "\n\n" << core::text::CommandLineHelp;
}

// An Exec value: plain when it needs no quoting, else in double quotes with
// the characters the desktop entry format reserves escaped.
std::string execValue(const std::string& path) {
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos)
        return path;
    std::string quoted = "\"";
    for (char c : path) {
        // Quoting escapes these with a backslash, and the string rule of the
        // format then doubles every backslash.
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// A string value of the desktop entry format: backslash and the control
// characters escaped, blanks as they are.
std::string stringValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string runningExecutable() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("velix") : executable.native();
}

int switchAutostart(bool on, std::ostream& out, std::ostream& err) {
    const std::string path = autostartPath();
    std::error_code error;
    if (on) {
        fs::create_directories(fs::path(path).parent_path(), error);
        const auto written = core::writeFileAtomically(path, autostartEntry(runningExecutable()));
        if (!written) {
            err << core::text::autostartNotOn(written.error()) << "\n";
            return 1;
        }
        out << core::text::autostartOn(path) << "\n";
        return 0;
    }
    if (!fs::exists(fs::symlink_status(path, error))) {
        out << core::text::autostartAlreadyOff(path) << "\n";
        return 0;
    }
    if (!fs::remove(path, error) || error) {
        err << core::text::autostartNotOff(path, core::text::systemErrorReason(error.value()))
            << "\n";
        return 1;
    }
    out << core::text::autostartOff(path) << "\n";
    return 0;
}

} // namespace

std::string autostartEntry(const std::string& executablePath) {
    std::istringstream lines{std::string(MenuEntry)};
    std::string entry, line;
    while (std::getline(lines, line)) {
        // TryExec: once the program is removed, desktops skip the entry
        // instead of failing to start it at every login.
        if (line.rfind("Exec=", 0) == 0)
            line = "Exec=" + execValue(executablePath) + "\nTryExec=" + stringValue(executablePath);
        else if (line.rfind("TryExec=", 0) == 0 || line.rfind("X-GNOME-Autostart-enabled=", 0) == 0)
            continue;
        entry += line;
        entry += '\n';
    }
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

std::string autostartPath() {
    const std::string config = platform::fileSystemName(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return (fs::path(config) / "autostart" / "velix.desktop").native();
}

CommandLineOutcome handleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    if (argc <= 1)
        return {};
    const std::string_view first = argv[1];
    if (argc == 2 && first == "--help") {
        printHelp(out);
        return {0, {}};
    }
    if (argc == 2 && first == "--version") {
        out << "Velix " << core::ProgramVersion << "\n";
        return {0, {}};
    }
    if (argc == 3 && first == "--autostart") {
        const std::string_view value = argv[2];
        if (value == "on" || value == "off")
            return {switchAutostart(value == "on", out, err), {}};
    }
    if (argc == 2 && !first.empty() && first.front() != '-') {
        // Absolute now: the name may travel to a program started elsewhere,
        // and installed mode changes the current folder at start.
        std::error_code error;
        const fs::path absolute = fs::absolute(fs::path(first), error);
        const std::string name = error ? std::string(first) : absolute.native();
        // Said here, where the name was typed, rather than by an editor that
        // may open in another program.
        if (const auto opened = core::openRegularFile(name, core::FileAccess::Read); !opened) {
            err << "Velix: " << opened.error().reason << "\n";
            return {1, {}};
        }
        return {std::nullopt, {name}};
    }
    err << core::text::CommandLineUsage << "\n";
    return {2, {}};
}

} // namespace velix::desktop
