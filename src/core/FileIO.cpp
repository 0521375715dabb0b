#include "core/FileIO.h"

#include "core/Messages.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velix::platform {

namespace {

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

namespace {

// Our temporary files are "<name>.velix-save-XXXXXX" beside the target.
constexpr std::string_view TempInfix = ".velix-save-";
constexpr size_t TempRandomLength = 6;
constexpr int MaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save of given writes: the file itself, or the file that its
// chain of links names, which need not exist yet. Empty with *error set when
// the chain does not end.
std::string saveTarget(const std::string& given, int* error) {
    std::string path = given;
    for (int hops = 0;; ++hops) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
            return path;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path; // a new file
        if (hops >= MaxLinkHops) {
            *error = ELOOP;
            return {};
        }
        std::string target(static_cast<size_t>(st.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0) {
            *error = n < 0 ? errno : ENOENT;
            return {};
        }
        target.resize(static_cast<size_t>(n));
        if (target.front() != '/')
            target.insert(0, folderOf(path));
        path = std::move(target);
    }
}

bool isOurTempName(std::string_view name, std::string_view targetName) {
    if (name.size() != targetName.size() + TempInfix.size() + TempRandomLength ||
        name.substr(0, targetName.size()) != targetName ||
        name.substr(targetName.size(), TempInfix.size()) != TempInfix)
        return false;
    for (char c : name.substr(targetName.size() + TempInfix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool olderThan(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec < b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec < b.st_mtim.tv_nsec);
}

// Removes what saves of path that were killed left beside it: our own
// temporary files (by name and owner), older than the one this save has just
// made, so that a save running at the same time keeps its file.
void removeStaleTempFiles(const std::string& path, const struct stat& current) {
    const std::string folder = folderOf(path);
    const std::string targetName = nameOf(path);
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isOurTempName(entry->d_name, targetName))
            continue;
        const std::string stale = folder + entry->d_name;
        struct stat st {};
        if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            olderThan(st, current))
            ::unlink(stale.c_str());
    }
    ::closedir(listing);
}

// Writes every byte from the start of the file; false with errno set.
bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, left, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The save of a file whose folder takes no new file: the file itself is
// overwritten, cut to the new length and flushed. Not atomic, so only used
// when the replace cannot be.
std::optional<std::string> writeInPlace(const std::string& path, std::string_view bytes) {
    Fd out;
    out.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out.fd < 0)
        return text::fileErrorReason(text::FileWriteAction, path, errno);
    if (!writeAll(out.fd, bytes) || ::ftruncate(out.fd, static_cast<off_t>(bytes.size())) != 0)
        return text::fileErrorReason(text::FileWriteAction, path, errno);
    if (::fsync(out.fd) != 0)
        return text::fileErrorReason(text::FileFlushAction, path, errno);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        return text::fileErrorReason(text::FileCloseAction, path, errno);
    return std::nullopt;
}

} // namespace

std::optional<std::string> writeFileAtomically(const std::string& givenPath,
                                               std::string_view bytes) {
    using text::fileErrorReason;
    if (givenPath.empty())
        return std::string(text::FileNameEmpty);
    // A save through a link updates the file the link points to and keeps the
    // link; renaming over the link itself would replace it with a copy. A link
    // to a file that does not exist yet creates that file.
    int linkError = 0;
    const std::string path = saveTarget(givenPath, &linkError);
    if (path.empty())
        return fileErrorReason(text::FileWriteAction, givenPath, linkError);
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode))
        return fileErrorReason(text::FileWriteAction, path, EISDIR);
    // A rename would replace a read-only file too (and root passes every
    // access check): a file the user made read-only is refused here. The
    // system's own reason is kept (a read-only file system says so).
    if (hadFile && ::access(path.c_str(), W_OK) != 0)
        return fileErrorReason(text::FileWriteAction, path, errno);
    if (hadFile && (old.st_mode & 0222) == 0)
        return fileErrorReason(text::FileWriteAction, path, EACCES);

    std::string temp = path;
    temp += TempInfix;
    temp.append(TempRandomLength, 'X');
    Fd out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0) {
        const int createError = errno;
        // A file the user may write in a folder that takes no new file (a
        // root-owned folder holding a file made writable for the user).
        if (hadFile && S_ISREG(old.st_mode))
            return writeInPlace(path, bytes);
        return fileErrorReason(text::FileCreateTempAction, path, createError);
    }

    struct stat made {};
    if (::fstat(out.fd, &made) == 0)
        removeStaleTempFiles(path, made);

    auto fail = [&](std::string_view action) {
        std::string reason = fileErrorReason(action, path, errno);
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
        return fail(text::FileModeAction);

    if (!writeAll(out.fd, bytes))
        return fail(text::FileWriteAction);
    if (::fsync(out.fd) != 0)
        return fail(text::FileFlushAction);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) {
        std::string reason = fileErrorReason(text::FileCloseAction, path, errno);
        ::unlink(temp.c_str());
        return reason;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string reason = fileErrorReason(text::FileReplaceAction, path, errno);
        ::unlink(temp.c_str());
        return reason;
    }
    return std::nullopt;
}

} // namespace velix::platform
