#pragma once
// Whole-file reading and the atomic replace used by every save.
#include <optional>
#include <string>
#include <string_view>

namespace velix::platform {

enum class ReadError { None, NotFound, NotAFile, Unreadable };

struct ReadResult {
    ReadError error = ReadError::None;
    std::string bytes;
    bool ok() const { return error == ReadError::None; }
};

// Reads every byte up to the physical end of the file. A directory in place of
// the file is NotAFile.
ReadResult readWholeFile(const std::string& path);

// True when a regular file (or a link to one) exists at path.
bool regularFileExists(const std::string& path);

// Writes bytes to a new temporary file "<name>.velix-save-XXXXXX" beside path,
// flushes it to disk and renames it over path. On any failure the temporary
// file is removed, the old file is left whole and the reason (Russian, with
// the system's reason) is returned; std::nullopt means success. Temporary
// files of earlier saves of path that were cut short are removed first.
// An existing file keeps its permission bits; a link keeps pointing at the
// file it names, which is the one replaced (or created, when it does not
// exist yet). An existing file that the user may write in a folder where no
// new file can be made is overwritten in place and flushed instead.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace velix::platform
