#pragma once
// The progress file of one dictionary on disk: reading it once, deciding what
// to do with a file that is not right, and saving.
//
// What open finds, and what happens:
// - Loaded: the progress, saved again later.
// - Missing: no file yet; the progress starts empty (all words new) and the
//   first save makes the file. The learner is told so once, quietly.
// - SetAside: a file that is Damaged (ProgressFormat.h), above
//   ProgressMaxFileBytes, or a whole file of OtherDictionary: it is renamed
//   beside itself to "<name>.damaged-<time>" or "<name>.other-<time>"
//   (FileAside.h), never overwritten and never read again, and the progress
//   starts empty. The learner is told what happened and where the file is.
// - ReadOnly: a file of a newer format version (also when it is too large
//   for this version to read), a file that could not be read (no
//   permission, an I/O error, a directory in its place) or a damaged one that
//   could not be set aside. It stays exactly as it is: the progress starts
//   empty, answers are kept in memory only, and save refuses, so that
//   nothing replaces what this version could not read. The learner is told
//   once.
// The dictionary is never opened for writing by any of this.
//
// Saving writes the whole file through the atomic save (FileIO.h), like every
// other file of the program.
#include "core/ProgressFormat.h"
#include "core/ProgressPath.h"
#include "core/Result.h"

#include <string>

namespace velix::core {

enum class ProgressFileState { Loaded, Missing, SetAside, ReadOnly };

class ProgressFile {
  public:
    // A file at path for the dictionary (its canonical path) that nothing has
    // been read from: progress empty, saving allowed.
    ProgressFile(std::string path, std::string dictionary);

    // Reads the file at path; now names a file that is set aside.
    static ProgressFile open(std::string path, std::string dictionary, const LocalTime& now);

    ProgressFileState state() const { return state_; }
    const std::string& path() const { return path_; }
    bool canSave() const { return state_ != ProgressFileState::ReadOnly; }
    // SetAside: the name the file has now.
    const std::string& asidePath() const { return asidePath_; }

    // What the learner should be told about the file, once: the text the
    // first time, empty afterwards (and when there is nothing to tell).
    // Missing gives text::ProgressMissingNotice.
    std::string takeNotice();

    // The progress that was read (empty but for the dictionary's path unless
    // Loaded); the file keeps none of it afterwards.
    Progress takeProgress();

    // Writes progress as the whole file. Refused (and nothing written) when
    // canSave() is false or it holds more than ProgressMaxCards cards; else
    // the atomic save's result.
    Status save(const Progress& progress) const;

  private:
    std::string path_;
    std::string dictionary_;
    ProgressFileState state_ = ProgressFileState::Missing;
    std::string asidePath_;
    std::string notice_;
    Progress progress_;
};

} // namespace velix::core
