#include "core/FileAside.h"

#include "core/Messages.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velix::core {

namespace {

// 0 when from now has the name to; else the system's error number (EEXIST:
// that name is taken).
int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system without the flag: a link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        return unlinkError;
    }
    return 0;
}

} // namespace

Result<std::string> setFileAside(const std::string& path, std::string_view marker,
                                 const LocalTime& when) {
    int error = EEXIST;
    for (unsigned attempt = 1; attempt <= SetAsideAttempts && error == EEXIST; ++attempt) {
        std::string aside = setAsidePath(path, marker, when, attempt);
        error = renameWithoutReplacing(path, aside);
        if (error == 0)
            return aside;
    }
    return Failure{text::fileErrorReason(text::FileSetAsideAction, path, error)};
}

} // namespace velix::core
