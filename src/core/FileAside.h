#pragma once
// Setting a file aside: giving it a new name beside it, never over a file
// that is already there, so that what it holds stays for the user to look at
// and nothing else is lost on the way.
#include "core/ProgressPath.h"
#include "core/Result.h"

#include <string>
#include <string_view>

namespace velix::core {

// Tries setAsidePath(path, marker, when, attempt) for attempt 1, 2, ... up to
// SetAsideAttempts and renames the file to the first name that is free. The
// rename refuses to replace (RENAME_NOREPLACE; where the file system lacks
// it, a hard link that fails on an existing name, then the old name
// removed). Gives the new path, or why not (Russian), the file then left
// where it was.
inline constexpr unsigned SetAsideAttempts = 100;
Result<std::string> setFileAside(const std::string& path, std::string_view marker,
                                 const LocalTime& when);

} // namespace velix::core
