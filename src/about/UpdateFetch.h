#pragma once
// The file and network steps of the update check: the temporary file, the one
// GET of the version file, the read-back and the clean-up.
#include "core/Result.h"
#include "core/UpdateCheck.h"

#include <string>

namespace velix::about {

// A relative name: it lies in the process's current directory.
inline constexpr const char* UpdateTempFileName = "Velix.tmp";
inline constexpr const char* VersionFilePath = "/version.txt";

// Why the check stopped: the kind, which decides whether the about box says
// so, and the reason (Russian) it then shows.
enum class UpdateFetchFailure {
    CreateFailed,  // the temporary file could not be created; nothing was sent
    ReopenFailed,  // it could not be opened again for reading; left in place
    ReadFailed,    // reading it back failed; left in place
    InvalidNumber, // its first token is not a 32-bit decimal integer; left in place
};
struct UpdateFetchError {
    UpdateFetchFailure kind;
    std::string reason;
};

// 1. Creates (or truncates) tempPath; a link, directory or other non-regular
//    file in its place counts as "cannot be created".
// 2-4. GETs the version file from the web site host; a 200 answer writes its
//    body (at most 64 KiB) into the file. Any other status, a body under a
//    Content-Encoding other than identity, and a failed exchange write
//    nothing, which reads back as build 0 and no error; errors while writing
//    are ignored.
// 5-7. Reads the file back, parses it and deletes it.
Result<VersionFile, UpdateFetchError>
fetchVersionFile(const std::string& tempPath = UpdateTempFileName);

} // namespace velix::about
