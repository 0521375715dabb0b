#pragma once
// A dictionary with its progress, as the learning windows open and save it:
// the entries read from the dictionary (never written), the progress file
// found where the settings live, and the deck built from both for today.
#include "core/CalendarDay.h"
#include "core/LearningDeck.h"
#include "core/ProgressFile.h"
#include "core/ProgressPath.h"
#include "core/Result.h"

#include <string>

namespace velix::learn {

// The local date and time now, and its day.
core::LocalTime localNow();
core::Day dayOf(const core::LocalTime& time);

// The folder progress files live in: beside the settings file at
// settingsPath when the program is portable, its data folder when installed.
std::string progressFolder(const std::string& settingsPath);

struct OpenDeck {
    std::string dictionary; // the canonical path
    core::ProgressFile file;
    core::LearningDeck deck;
};

// The dictionary as the settings name it; on failure what the learner is
// told (a dictionary that cannot be read).
core::Result<OpenDeck> openDeck(const std::string& dictionaryName, const std::string& folder,
                                const core::LocalTime& now);

// Saves the deck's progress atomically; records of entries gone for more
// than a year are dropped first.
core::Status saveDeck(OpenDeck& open, core::Day today);

} // namespace velix::learn
