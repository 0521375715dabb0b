/*
 * Loads a progress file once at open, sorting it into a state (Loaded, Missing, SetAside or
 * ReadOnly) with a notice for the user, and writes progress back to the same path later. open
 * reads the whole file up to a size cap and parses it against the expected dictionary. A damaged
 * file, or one for another dictionary, is moved aside; a newer-version or unreadable file stays
 * where it is and the state becomes read-only. takeNotice and takeProgress each hand out their
 * value and leave a reset one behind. save goes ahead only when canSave allows it, and the saved
 * file always names the opened dictionary.
 */
#include "core/ProgressFile.h"

#include "core/FileAside.h"
#include "core/FileIO.h"
#include "core/Messages.h"

#include <new>
#include <utility>

namespace velix::core {

namespace {

// Enough of a file's start to hold its first line when it is a header.
constexpr std::uint64_t HeaderBytes = 64;

// Returns true only when parsing fails for a newer version; a successful parse or any other defect
// gives false.
bool isNewerVersion(std::string_view head, std::string_view dictionary) {
    const auto parsed = parseProgress(head, dictionary);
    return !parsed && parsed.error().kind == ProgressDefect::NewerVersion;
}

} // namespace

ProgressFile::ProgressFile(std::string path, std::string dictionary)
    : path_(std::move(path)), dictionary_(std::move(dictionary)) {
    // Before anything is loaded, the held progress already names this dictionary, so a failed open
    // still yields progress for the right dictionary.
    progress_.dictionary = dictionary_;
}

ProgressFile ProgressFile::open(std::string path, std::string dictionary, const LocalTime& now) {
    ProgressFile file(std::move(path), std::move(dictionary));
    auto readOnly = [&file](std::string notice) {
        file.state_ = ProgressFileState::ReadOnly;
        file.notice_ = std::move(notice);
    };
    // If moving the file aside fails, the state falls back to ReadOnly and the notice carries the
    // move error instead.
    auto setAside = [&](std::string_view marker, const std::string& why) {
        auto aside = setFileAside(file.path_, marker, now);
        if (!aside) {
            readOnly(text::progressNotSetAsideNotice(file.path_, why, aside.error()));
            return;
        }
        file.state_ = ProgressFileState::SetAside;
        file.asidePath_ = std::move(*aside);
        file.notice_ = text::progressSetAsideNotice(file.path_, why, file.asidePath_);
    };

    try {
        const auto read = readWholeFile(file.path_, ProgressMaxFileBytes);
        if (!read) {
            switch (read.error().kind) {
            case ReadFailure::NotFound:
                file.state_ = ProgressFileState::Missing;
                file.notice_ = text::ProgressMissingNotice;
                break;
            case ReadFailure::TooLarge:
                // A later version may well write more than this one reads.
                if (const auto head = readFileStart(file.path_, HeaderBytes);
                    head && isNewerVersion(*head, file.dictionary_))
                    readOnly(text::progressNewerNotice(file.path_));
                else
                    setAside(DamagedMarker, text::progressDamagedWhy(text::ProgressTooLargeReason));
                break;
            default:
                readOnly(text::progressUnreadableNotice(read.error().reason));
                break;
            }
            // Every read failure ends here, with progress_ still the empty one made by the
            // constructor.
            return file;
        }
        auto parsed = parseProgress(*read, file.dictionary_);
        if (parsed) {
            file.state_ = ProgressFileState::Loaded;
            file.progress_ = std::move(*parsed);
            return file;
        }
        switch (parsed.error().kind) {
        case ProgressDefect::Damaged:
            setAside(DamagedMarker, text::progressDamagedWhy(parsed.error().detail));
            break;
        case ProgressDefect::OtherDictionary:
            setAside(OtherDictionaryMarker,
                     text::progressOtherDictionaryWhy(parsed.error().detail));
            break;
        case ProgressDefect::NewerVersion:
            readOnly(text::progressNewerNotice(file.path_));
            break;
        }
    } catch (const std::bad_alloc&) {
        // The allocation failure may come after progress_ was partly assigned, so it is rebuilt
        // empty and named before the state becomes read-only.
        file.progress_ = Progress{};
        file.progress_.dictionary = file.dictionary_;
        readOnly(text::progressUnreadableNotice(text::OutOfMemoryReason));
    }
    return file;
}

std::string ProgressFile::takeNotice() {
    return std::exchange(notice_, std::string());
}

Progress ProgressFile::takeProgress() {
    // A moved-from Progress has unspecified contents, so it is reset and renamed, and a second
    // take still yields an empty progress for this dictionary.
    Progress taken = std::move(progress_);
    progress_ = Progress{};
    progress_.dictionary = dictionary_;
    return taken;
}

Status ProgressFile::save(const Progress& progress) const {
    if (!canSave())
        return Failure{std::string(text::ProgressNotSavedReason)};
    // The card cap is checked before formatting, so an oversized set is refused without building
    // its text.
    if (progress.cards.size() > ProgressMaxCards)
        return Failure{text::progressTooManyCardsReason(ProgressMaxCards)};
    try {
        // A matching dictionary avoids the copy; otherwise a renamed copy is written and the
        // caller's progress is left unchanged.
        if (progress.dictionary == dictionary_)
            return writeFileAtomically(path_, formatProgress(progress));
        // The file always names the dictionary it was opened for.
        Progress named = progress;
        named.dictionary = dictionary_;
        return writeFileAtomically(path_, formatProgress(named));
    } catch (const std::bad_alloc&) {
        return Failure{std::string(text::OutOfMemoryReason)};
    }
}

} // namespace velix::core
