/*
 * Opens and saves a dictionary's learning progress for the learning windows. The local clock gives
 * today's day, and progressFolder picks the folder from the storage layout. openDeck joins the
 * dictionary's entry keys with its progress file into a deck for today. saveDeck prunes that
 * deck's progress and writes it back through the same file. Callers keep the returned OpenDeck and
 * hand it to saveDeck after each answer.
 */
#include "learn/DeckStore.h"

#include "core/EntryKey.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "desktop/StorageMode.h"

#include <QDateTime>

namespace velix::learn {

core::LocalTime localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {{date.year(), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())},
            time.hour(),
            time.minute(),
            time.second()};
}

core::Day dayOf(const core::LocalTime& time) {
    return core::dayFromDate(time.date);
}

std::string progressFolder(const std::string& settingsPath) {
    const auto layout = desktop::storageLayout();
    // With no storage layout the program counts as portable, and an empty data folder is passed
    // along.
    const bool installed = layout && layout->mode == desktop::StorageMode::Installed;
    return core::progressFolder(installed, settingsPath, layout ? layout->dataDir : std::string());
}

core::Result<OpenDeck> openDeck(const std::string& dictionaryName, const std::string& folder,
                                const core::LocalTime& now) {
    auto entries = core::readEntryKeys(dictionaryName);
    // An unreadable dictionary fails here, before any progress file is opened for it.
    if (!entries)
        return core::Failure{core::text::testDictionaryUnreadable(entries.error().reason)};
    std::string dictionary = core::canonicalDictionaryPath(dictionaryName);
    core::ProgressFile file =
        core::ProgressFile::open(core::progressFilePath(folder, dictionary), dictionary, now);
    core::LearningDeck deck(std::move(*entries), file.takeProgress(), dayOf(now));
    return OpenDeck{std::move(dictionary), std::move(file), std::move(deck)};
}

core::Status saveDeck(OpenDeck& open, core::Day today) {
    open.deck.dropOldOrphans(today);
    return open.file.save(open.deck.progress());
}

} // namespace velix::learn
