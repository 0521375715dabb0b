#include "desktop/StorageMode.h"

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "platform/Text.h"

#include <QByteArray>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace velix::desktop {

namespace fs = std::filesystem;

namespace {

// The starter dictionary is copied under the name the settings give by default.
constexpr std::string_view DefaultDictionary = core::setting::Dic.defaultValue;

std::string velixFolderIn(const std::string& baseDir) {
    return (fs::path(baseDir) / "velix").native();
}

core::Status makeFolder(const std::string& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir))
        return core::Failure{
            core::text::folderNotMade(dir, error ? core::text::systemErrorReason(error.value())
                                                 : std::string(core::text::FileInPlaceOfFolder))};
    return {};
}

} // namespace

std::string executableDir() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error || executable.empty())
        return {};
    return executable.parent_path().native();
}

StorageFacts storageFactsFor(const std::string& executableDir) {
    StorageFacts facts;
    std::error_code error;
    facts.settingsBesideExecutable =
        fs::exists(core::settingsPathForExecutable(executableDir + "/"), error);
    facts.executableDirWritable =
        !executableDir.empty() && ::access(executableDir.c_str(), W_OK | X_OK) == 0;
    return facts;
}

namespace {

// /usr holds programs shared by every user and is never the place of one
// user's settings: a program there is installed, also for root, who may
// write anywhere. One start as root would otherwise leave a velix.ini beside
// /usr/bin/velix that turned every other user's start into portable mode.
bool inSharedProgramTree(const std::string& dir) {
    return dir == "/usr" || dir.rfind("/usr/", 0) == 0;
}

} // namespace

StorageLayout chooseStorage(const StorageFacts& facts, const std::string& executableDir,
                            const std::string& configHome, const std::string& dataHome) {
    StorageLayout layout;
    if (!inSharedProgramTree(executableDir) &&
        (facts.settingsBesideExecutable || facts.executableDirWritable)) {
        layout.settingsPath = core::settingsPathForExecutable(executableDir + "/");
        return layout;
    }
    layout.mode = StorageMode::Installed;
    layout.settingsPath =
        (fs::path(velixFolderIn(configHome)) / std::string(core::SettingsFileName)).native();
    layout.dataDir = velixFolderIn(dataHome);
    layout.starterDict =
        (fs::path(executableDir).parent_path() / "share" / "velix" / DefaultDictionary).native();
    return layout;
}

namespace {

// An installed program comes with its settings: a missing file is created
// with the defaults, as a save of the untouched settings dialog writes them.
// True when it was created now.
core::Result<bool> prepareSettings(const std::string& settingsPath) {
    if (auto made = makeFolder(fs::path(settingsPath).parent_path().native()); !made)
        return core::Failure{made.error()};
    if (core::regularFileExists(settingsPath))
        return false;
    if (const auto written =
            core::writeDialogSettings(settingsPath, core::readDialogSettings(settingsPath));
        !written)
        return core::Failure{core::text::settingsFileNotMade(written.error())};
    return true;
}

core::Status prepareData(const StorageLayout& layout) {
    if (auto made = makeFolder(layout.dataDir); !made)
        return made;
    std::error_code error;
    fs::current_path(layout.dataDir, error);
    if (error)
        return core::Failure{core::text::folderNotEntered(
            layout.dataDir, core::text::systemErrorReason(error.value()))};

    // Whatever stands under the name (a file, a link, a folder) is the user's.
    if (fs::exists(fs::symlink_status(DefaultDictionary, error)))
        return {};
    const auto starter = core::readWholeFile(layout.starterDict);
    if (!starter)
        return core::Failure{core::text::starterDictionaryMissing(layout.starterDict)};
    if (const auto copied = core::writeFileAtomically(std::string(DefaultDictionary), *starter);
        !copied)
        return core::Failure{
            core::text::starterDictionaryNotCopied(layout.dataDir, copied.error())};
    return {};
}

} // namespace

PreparedStorage prepareInstalledStorage(const StorageLayout& layout) {
    // One failing does not stop the other; both are reported, a line each.
    const core::Result<bool> settingsPrepared = prepareSettings(layout.settingsPath);
    const core::Status dataPrepared = prepareData(layout);
    PreparedStorage prepared;
    prepared.settingsCreated = settingsPrepared && *settingsPrepared;
    if (!settingsPrepared && !dataPrepared)
        prepared.status = core::Failure{settingsPrepared.error() + "\r" + dataPrepared.error()};
    else if (!settingsPrepared)
        prepared.status = core::Failure{settingsPrepared.error()};
    else
        prepared.status = dataPrepared;
    return prepared;
}

void ignoreRelativeXdgFolders() {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty() && !value.startsWith('/'))
            qunsetenv(name);
    }
}

std::optional<StorageLayout> storageLayout() {
    const std::string exeDir = executableDir();
    if (exeDir.empty())
        return std::nullopt;
    return chooseStorage(storageFactsFor(exeDir), exeDir,
                         platform::fileSystemName(QStandardPaths::writableLocation(
                             QStandardPaths::GenericConfigLocation)),
                         platform::fileSystemName(QStandardPaths::writableLocation(
                             QStandardPaths::GenericDataLocation)));
}

EnteredStorage enterStorage() {
    const std::optional<StorageLayout> chosen = storageLayout();
    if (!chosen)
        return {};
    EnteredStorage entered;
    entered.settingsPath = chosen->settingsPath;
    if (chosen->mode == StorageMode::Installed) {
        PreparedStorage prepared = prepareInstalledStorage(*chosen);
        entered.firstStart = prepared.settingsCreated;
        entered.status = std::move(prepared.status);
    }
    return entered;
}

} // namespace velix::desktop
