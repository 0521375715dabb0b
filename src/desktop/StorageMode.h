#pragma once
// Where the settings file and the working files live.
//
// Portable mode: velix.ini already exists beside the executable, or that
// folder is writable by the user. Settings live there; relative dictionary
// names and "Velix.tmp" resolve against the current directory, unchanged.
//
// Installed mode (any other case, e.g. a binary in a root-owned folder, and
// always for a binary under /usr, whoever runs it):
// settings live in $XDG_CONFIG_HOME/velix/velix.ini and the working files in
// $XDG_DATA_HOME/velix/, which becomes the current directory at start. A
// missing settings file is created there with the defaults, and when
// main.lofw is missing, the starter dictionary installed in
// <executable folder>/../share/velix/ is copied in.
#include "core/Result.h"

#include <optional>
#include <string>

namespace velix::desktop {

enum class StorageMode { Portable, Installed };

struct StorageLayout {
    StorageMode mode = StorageMode::Portable;
    std::string settingsPath; // the velix.ini used by every operation
    std::string dataDir;      // installed mode: the folder made current at start
    std::string starterDict;  // installed mode: the dictionary copied on first start
};

// What the decision rests on, as found on disk for the user running.
struct StorageFacts {
    bool settingsBesideExecutable = false; // velix.ini exists there
    bool executableDirWritable = false;
};
StorageFacts storageFactsFor(const std::string& executableDir);

// The decision, from the facts, the executable's folder and the two XDG base
// folders (as QStandardPaths gives them).
StorageLayout chooseStorage(const StorageFacts& facts, const std::string& executableDir,
                            const std::string& configHome, const std::string& dataHome);

// Installed mode: creates the settings folder and, when no settings file is
// there, the file with the defaults the settings dialog saves; then the data
// folder, which it makes current, and copies the starter dictionary when
// main.lofw is missing there.
struct PreparedStorage {
    core::Status status;          // on failure what went wrong, in Russian
    bool settingsCreated = false; // the settings file was written now
};
PreparedStorage prepareInstalledStorage(const StorageLayout& layout);

// The decision for the running executable, made without touching anything;
// nullopt when the executable's folder is unknown.
std::optional<StorageLayout> storageLayout();

// Decides for the running executable and, in installed mode, prepares the
// XDG folders as prepareInstalledStorage does.
struct EnteredStorage {
    // The velix.ini every operation uses: beside the executable, or the XDG
    // file even when its folder cannot be made (a save then fails and says
    // so, rather than writing somewhere else). Empty when the executable's
    // folder is unknown: readers then see no file and a save says why.
    std::string settingsPath;
    // The settings file was created now: the very first start of an
    // installed program, after which the word window shows its first line
    // within seconds rather than a whole period later.
    bool firstStart = false;
    // A failure says what went wrong, in Russian, for the user; the program
    // goes on.
    core::Status status;
};
EnteredStorage enterStorage();

// The XDG base folder variables hold absolute paths; a relative one is
// invalid and is removed from the environment, so that the default folder
// under $HOME is used. Left in place it would resolve against whatever folder
// is current, which installed mode changes at start. Called first.
void ignoreRelativeXdgFolders();

// The executable's folder without a trailing "/" (empty when unknown).
std::string executableDir();

} // namespace velix::desktop
