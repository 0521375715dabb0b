#include "FileIO.h"

#include <cerrno>
#include <cstdint>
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

namespace {

// Opens path for reading without blocking on a FIFO (one in place of the file
// is rejected as not a file; regular files ignore the flag) and checks that it
// is a regular file.
int openForReading(const std::string& path, ReadError& error, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? ReadError::NotFound : ReadError::Unreadable;
        return -1;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = known ? ReadError::NotAFile : ReadError::Unreadable;
        ::close(fd);
        return -1;
    }
    error = ReadError::None;
    size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return fd;
}

constexpr std::size_t PieceBytes = std::size_t{1} << 20;

} // namespace

ReadResult readWholeFile(const std::string& path) {
    return readWholeFile(path, UINT64_MAX);
}

ReadResult readWholeFile(const std::string& path, std::uint64_t maxBytes) {
    ReadResult result;
    Fd in;
    std::uint64_t size = 0;
    in.fd = openForReading(path, result.error, size);
    if (in.fd < 0)
        return result;
    if (size > maxBytes) {
        result.error = ReadError::TooLarge;
        return result;
    }
    if (size > 0)
        result.bytes.reserve(static_cast<size_t>(size));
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
        // A file that grows while it is read is still held to the limit.
        if (result.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            result.error = ReadError::TooLarge;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    return result;
}

FileReader::FileReader(const std::string& path) {
    fd_ = openForReading(path, error_, size_);
}

FileReader::~FileReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

FilePiece FileReader::next() {
    FilePiece piece;
    if (fd_ < 0 || error_ != ReadError::None)
        return piece;
    std::uint64_t want = PieceBytes;
    if (holesKnown_ && pos_ < size_) {
        // Where the next data lies: everything before it is a hole, which
        // reads as zero bytes.
        const off_t data = ::lseek(fd_, static_cast<off_t>(pos_), SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            // No data from here to the end: the rest is one hole.
            piece.zeros = size_ - pos_;
            pos_ = size_;
            return piece;
        }
        if (data < 0) {
            holesKnown_ = false;
        } else if (static_cast<std::uint64_t>(data) > pos_) {
            piece.zeros = static_cast<std::uint64_t>(data) - pos_;
            pos_ = static_cast<std::uint64_t>(data);
            return piece;
        } else {
            const off_t hole = ::lseek(fd_, static_cast<off_t>(pos_), SEEK_HOLE);
            if (hole > data && static_cast<std::uint64_t>(hole) - pos_ < want)
                want = static_cast<std::uint64_t>(hole) - pos_;
        }
    }
    if (buffer_.empty())
        buffer_.resize(PieceBytes);
    for (;;) {
        const ssize_t n =
            ::pread(fd_, buffer_.data(), static_cast<size_t>(want), static_cast<off_t>(pos_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = ReadError::Unreadable;
            return piece;
        }
        pos_ += static_cast<std::uint64_t>(n);
        // The file may have grown since it was opened: its end is where a
        // read returns nothing.
        if (pos_ > size_)
            size_ = pos_;
        piece.bytes = std::string_view(buffer_.data(), static_cast<size_t>(n));
        return piece;
    }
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
