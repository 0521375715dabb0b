#include "FileIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velix::platform {

namespace {

std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

ReadResult readWholeFile(const std::string& path) {
    ReadResult result;
    Fd in;
    // O_NONBLOCK: a FIFO in place of the file must not hang the program; it is
    // rejected below as not a file. Regular files ignore the flag.
    in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in.fd < 0) {
        result.error = errno == ENOENT ? ReadError::NotFound : ReadError::Unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) {
        result.error = ReadError::Unreadable;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = ReadError::NotAFile;
        return result;
    }
    if (st.st_size > 0)
        result.bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = ReadError::Unreadable;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    return result;
}

bool regularFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> writeFileAtomically(const std::string& givenPath,
                                               std::string_view bytes) {
    if (givenPath.empty())
        return std::string("empty file name");
    // A save through a link updates the file the link points to and keeps the
    // link; renaming over the link itself would replace it with a copy.
    std::string path = givenPath;
    if (char* resolved = ::realpath(givenPath.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return errnoText("cannot write", path);
    }
    // A rename would replace a read-only file too (and root passes every
    // access check): a file the user made read-only is refused here.
    if (hadFile && (::access(path.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) {
        errno = EACCES;
        return errnoText("cannot write", path);
    }

    std::string temp = path + ".XXXXXX";
    Fd out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0)
        return errnoText("cannot create a file beside", path);

    auto fail = [&](const char* what) {
        std::string reason = errnoText(what, path);
        ::close(out.fd);
        out.fd = -1;
        ::unlink(temp.c_str());
        return std::optional<std::string>(reason);
    };

    // mkostemp creates the file 0600; a new file gets the usual mode, an
    // existing one keeps its own.
    mode_t mode = 0;
    if (hadFile) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(out.fd, mode) != 0)
        return fail("cannot set the mode of");

    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(out.fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(out.fd) != 0)
        return fail("cannot flush");
    if (::close(out.fd) != 0) {
        out.fd = -1;
        std::string reason = errnoText("cannot close", path);
        ::unlink(temp.c_str());
        return reason;
    }
    out.fd = -1;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string reason = errnoText("cannot replace", path);
        ::unlink(temp.c_str());
        return reason;
    }
    return std::nullopt;
}

} // namespace velix::platform
