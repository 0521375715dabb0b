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

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::close() {
    if (fd_ < 0)
        return 0;
    const int result = ::close(release());
    return result == 0 ? 0 : errno;
}

namespace {

ReadError readError(ReadFailure kind, const std::string& path, int code) {
    return {kind, text::fileErrorReason(text::FileReadAction, path, code)};
}

ReadError notAFile(const std::string& path) {
    return {ReadFailure::NotAFile,
            text::fileErrorReason(text::FileReadAction, path, text::NotARegularFileReason)};
}

// openRegularFile, also giving the size the file has.
Result<FileDescriptor, ReadError> openRegular(const std::string& path, FileAccess access,
                                              Links links, std::uint64_t& size) {
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open;
    // regular files ignore it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    flags |= access == FileAccess::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    FileDescriptor file(::open(path.c_str(), flags, 0666));
    if (!file.valid()) {
        if (errno == ELOOP && links == Links::Refuse)
            return Failure{notAFile(path)};
        return Failure{readError(errno == ENOENT ? ReadFailure::NotFound : ReadFailure::OpenFailed,
                                 path, errno)};
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return Failure{readError(ReadFailure::OpenFailed, path, errno)};
    if (!S_ISREG(st.st_mode))
        return Failure{S_ISDIR(st.st_mode) ? readError(ReadFailure::NotAFile, path, EISDIR)
                                           : notAFile(path)};
    size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return file;
}

// Reads from the descriptor's position to the end of the file, or to limit
// bytes. A file that holds more than limit is TooLarge when refuseMore, cut
// at limit otherwise.
Result<std::string, ReadError> readOpenFile(const FileDescriptor& in, const std::string& path,
                                            std::uint64_t limit, bool refuseMore) {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        std::size_t want = sizeof buffer;
        if (!refuseMore && limit - bytes.size() < want)
            want = static_cast<std::size_t>(limit - bytes.size());
        if (want == 0)
            break;
        const ssize_t n = ::read(in.get(), buffer, want);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure{readError(ReadFailure::ReadFailed, path, errno)};
        }
        // A file that grows while it is read is still held to the limit.
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return Failure{readError(ReadFailure::TooLarge, path, EFBIG)};
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

constexpr std::size_t PieceBytes = std::size_t{1} << 20;

} // namespace

Result<FileDescriptor, ReadError> openRegularFile(const std::string& path, FileAccess access,
                                                  Links links) {
    std::uint64_t size = 0;
    return openRegular(path, access, links, size);
}

Result<std::string, ReadError> readWholeFile(const std::string& path) {
    return readWholeFile(path, UINT64_MAX);
}

Result<std::string, ReadError> readWholeFile(const std::string& path, std::uint64_t maxBytes) {
    std::uint64_t size = 0;
    auto in = openRegular(path, FileAccess::Read, Links::Follow, size);
    if (!in)
        return Failure{in.error()};
    if (size > maxBytes)
        return Failure{readError(ReadFailure::TooLarge, path, EFBIG)};
    return readOpenFile(*in, path, maxBytes, /*refuseMore=*/true);
}

Result<std::string, ReadError> readFileStart(const std::string& path, std::uint64_t maxBytes,
                                             Links links) {
    std::uint64_t size = 0;
    auto in = openRegular(path, FileAccess::Read, links, size);
    if (!in)
        return Failure{in.error()};
    return readOpenFile(*in, path, maxBytes, /*refuseMore=*/false);
}

Result<void, int> writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure{errno};
        if (n == 0)
            return Failure{EIO};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

FileReader::FileReader(const std::string& path) : path_(path) {
    auto opened = openRegular(path, FileAccess::Read, Links::Follow, size_);
    if (opened)
        file_ = std::move(*opened);
    else
        status_ = Failure{opened.error()};
}

FilePiece FileReader::next() {
    FilePiece piece;
    if (!file_.valid() || !status_)
        return piece;
    std::uint64_t want = PieceBytes;
    if (holesKnown_ && pos_ < size_) {
        // Where the next data lies: everything before it is a hole, which
        // reads as zero bytes.
        const off_t data = ::lseek(file_.get(), static_cast<off_t>(pos_), SEEK_DATA);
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
            const off_t hole = ::lseek(file_.get(), static_cast<off_t>(pos_), SEEK_HOLE);
            if (hole > data && static_cast<std::uint64_t>(hole) - pos_ < want)
                want = static_cast<std::uint64_t>(hole) - pos_;
        }
    }
    if (buffer_.empty())
        buffer_.resize(PieceBytes);
    for (;;) {
        const ssize_t n = ::pread(file_.get(), buffer_.data(), static_cast<size_t>(want),
                                  static_cast<off_t>(pos_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status_ = Failure{readError(ReadFailure::ReadFailed, path_, errno)};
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

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    constexpr std::int64_t NsPerSecond = 1'000'000'000;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * NsPerSecond + st.st_mtim.tv_nsec;
    stamp.changedNs =
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * NsPerSecond + st.st_ctim.tv_nsec;
    return stamp;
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

// A save writes its temporary file from start to end, so its time of last
// change keeps up with it. One that has not changed for this long beside a
// save that has just begun was left by a save that was killed; anything
// younger may belong to a save that is running, in this program or in
// another instance started on the same files, and is left alone.
constexpr time_t StaleTempSeconds = 60;

bool leftByAKilledSave(const struct stat& temp, const struct stat& current) {
    return temp.st_mtim.tv_sec + StaleTempSeconds < current.st_mtim.tv_sec;
}

// Removes what saves of path that were killed left beside it: our own
// temporary files (by name and owner) that no save is writing any more.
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
            leftByAKilledSave(st, current))
            ::unlink(stale.c_str());
    }
    ::closedir(listing);
}

// The save of a file whose folder takes no new file: the file itself is
// overwritten, cut to the new length and flushed. Not atomic, so only used
// when the replace cannot be.
Status writeInPlace(const std::string& path, std::string_view bytes) {
    using text::fileErrorReason;
    FileDescriptor out(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!out.valid())
        return Failure{fileErrorReason(text::FileWriteAction, path, errno)};
    if (const auto written = writeAll(out.get(), bytes); !written)
        return Failure{fileErrorReason(text::FileWriteAction, path, written.error())};
    if (::ftruncate(out.get(), static_cast<off_t>(bytes.size())) != 0)
        return Failure{fileErrorReason(text::FileWriteAction, path, errno)};
    if (::fsync(out.get()) != 0)
        return Failure{fileErrorReason(text::FileFlushAction, path, errno)};
    if (const int closeError = out.close(); closeError != 0)
        return Failure{fileErrorReason(text::FileCloseAction, path, closeError)};
    return {};
}

} // namespace

Status writeFileAtomically(const std::string& givenPath, std::string_view bytes) {
    using text::fileErrorReason;
    if (givenPath.empty())
        return Failure{std::string(text::FileNameEmpty)};
    // A save through a link updates the file the link points to and keeps the
    // link; renaming over the link itself would replace it with a copy. A link
    // to a file that does not exist yet creates that file.
    int linkError = 0;
    const std::string path = saveTarget(givenPath, &linkError);
    if (path.empty())
        return Failure{fileErrorReason(text::FileWriteAction, givenPath, linkError)};
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode))
        return Failure{fileErrorReason(text::FileWriteAction, path, EISDIR)};
    // A rename would replace a read-only file too (and root passes every
    // access check): a file the user made read-only is refused here. The
    // system's own reason is kept (a read-only file system says so).
    if (hadFile && ::access(path.c_str(), W_OK) != 0)
        return Failure{fileErrorReason(text::FileWriteAction, path, errno)};
    if (hadFile && (old.st_mode & 0222) == 0)
        return Failure{fileErrorReason(text::FileWriteAction, path, EACCES)};

    std::string temp = path;
    temp += TempInfix;
    temp.append(TempRandomLength, 'X');
    FileDescriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out.valid()) {
        const int createError = errno;
        // A file the user may write in a folder that takes no new file (a
        // root-owned folder holding a file made writable for the user).
        if (hadFile && S_ISREG(old.st_mode))
            return writeInPlace(path, bytes);
        return Failure{fileErrorReason(text::FileCreateTempAction, path, createError)};
    }

    struct stat made {};
    if (::fstat(out.get(), &made) == 0)
        removeStaleTempFiles(path, made);

    // Whatever fails, the temporary file goes and the old file stays.
    auto fail = [&](std::string_view action, int code) -> Status {
        std::string reason = fileErrorReason(action, path, code);
        static_cast<void>(out.close());
        ::unlink(temp.c_str());
        return Failure{std::move(reason)};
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
    if (::fchmod(out.get(), mode) != 0)
        return fail(text::FileModeAction, errno);
    if (const auto written = writeAll(out.get(), bytes); !written)
        return fail(text::FileWriteAction, written.error());
    if (::fsync(out.get()) != 0)
        return fail(text::FileFlushAction, errno);
    if (const int closeError = out.close(); closeError != 0)
        return fail(text::FileCloseAction, closeError);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(text::FileReplaceAction, errno);
    return {};
}

} // namespace velix::platform
