#include "core/FileIO.h"

#include "core/Messages.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velix::core {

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
                                            std::uint64_t limit, bool refuseMore,
                                            std::uint64_t expectedSize) {
    std::string bytes;
    // Room for the size the file had when it was opened, so that a large file
    // is not copied at every doubling of a growing string. A file that grows
    // meanwhile still reads whole.
    bytes.reserve(static_cast<std::size_t>(std::min(expectedSize, limit)));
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
    return readOpenFile(*in, path, maxBytes, /*refuseMore=*/true, size);
}

Result<std::string, ReadError> readFileStart(const std::string& path, std::uint64_t maxBytes,
                                             Links links) {
    std::uint64_t size = 0;
    auto in = openRegular(path, FileAccess::Read, links, size);
    if (!in)
        return Failure{in.error()};
    return readOpenFile(*in, path, maxBytes, /*refuseMore=*/false, size);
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

// Our temporary files are "<name>.velix-save-<r>-<c>" beside the target: r
// twelve random hexadecimal digits, c eight more that check the target's name
// and r (a very long name is cut to leave room for them: tempStem). No name
// that a person gives a file ("dict.lofw.velix-save-backup") passes the
// check, so the cleanup never takes such a file for ours.
constexpr std::string_view TempInfix = ".velix-save-";
constexpr size_t TempRandomDigits = 12;
constexpr size_t TempCheckDigits = 8;
constexpr int MaxTempAttempts = 100;
constexpr int MaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for links in a folder that is sticky and writable by all
// (/tmp and the like), where anyone may plant a link pointing anywhere: such
// a link is followed only when it belongs to the user or to the folder's
// owner. dirPath names the folder holding the link ("" is ".").
bool mayFollowLink(const std::string& dirPath, const struct stat& link) {
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(dirPath.empty() ? "." : dirPath.c_str(), &folder) != 0)
        return false;
    constexpr mode_t StickyForAll = S_ISVTX | S_IWOTH;
    return (folder.st_mode & StickyForAll) != StickyForAll || folder.st_uid == link.st_uid;
}

// The file a save of given writes: the file itself, or the file that its
// chain of links names, which need not exist yet. Every link on the way, in
// a folder's place as in the file's, is followed by hand (the file it names
// may be missing), and only where the kernel would follow it: see
// mayFollowLink. From the first part that does not exist the rest is taken
// as written; making the file there then fails or succeeds as it will. A
// link that is not followed gives the reason.
Result<std::string> saveTarget(const std::string& given) {
    using text::fileErrorReason;
    // The parts still to walk, the next one last.
    std::vector<std::string> parts;
    auto pushParts = [&parts](std::string_view path) {
        std::vector<std::string> split;
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            if (slash == std::string_view::npos)
                slash = path.size();
            if (slash > start)
                split.emplace_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        parts.insert(parts.end(), split.rbegin(), split.rend());
    };
    // The folder reached so far, free of links, ending in "/" ("" is the
    // current folder).
    std::string walked = given.front() == '/' ? "/" : "";
    pushParts(given);
    int hops = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            // walked has no links, so its parent is where ".." leads.
            if (walked.empty() || walked.ends_with("../")) {
                walked += "../";
            } else if (walked != "/") {
                const size_t slash = walked.rfind('/', walked.size() - 2);
                walked.erase(slash == std::string::npos ? 0 : slash + 1);
            }
            continue;
        }
        std::string path = walked + part;
        struct stat st {};
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        if (!exists || !S_ISLNK(st.st_mode)) {
            if (!exists || parts.empty()) {
                for (auto rest = parts.rbegin(); rest != parts.rend(); ++rest)
                    path += '/' + *rest;
                return path;
            }
            walked = path + '/';
            continue;
        }
        if (++hops > MaxLinkHops)
            return Failure{fileErrorReason(text::FileWriteAction, given, ELOOP)};
        if (!mayFollowLink(walked, st))
            return Failure{fileErrorReason(text::FileWriteAction, path, text::ForeignLinkReason)};
        std::string target(static_cast<size_t>(st.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0)
            return Failure{fileErrorReason(text::FileWriteAction, path, n < 0 ? errno : ENOENT)};
        target.resize(static_cast<size_t>(n));
        if (target.front() == '/')
            walked = "/";
        pushParts(target);
    }
    return walked.empty() ? std::string(".") : walked;
}

std::string hexDigits(std::uint64_t value, size_t digits) {
    std::string text(digits, '0');
    for (size_t i = digits; i-- > 0; value >>= 4)
        text[i] = "0123456789abcdef"[value & 0xF];
    return text;
}

// FNV-1a over the target's name, a zero byte and the random digits.
std::uint32_t tempCheck(std::string_view targetName, std::string_view random) {
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    };
    for (char c : targetName)
        mix(c);
    mix('\0');
    for (char c : random)
        mix(c);
    return hash;
}

// The part of the target's name that starts the name of a temporary file: all
// of it, or as much as leaves room for the rest within the longest name a
// folder holds (cut at the start of a UTF-8 character).
std::string_view tempStem(std::string_view targetName) {
    constexpr size_t MaxNameBytes = 255;
    constexpr size_t Rest = TempInfix.size() + TempRandomDigits + 1 + TempCheckDigits;
    if (targetName.size() + Rest <= MaxNameBytes)
        return targetName;
    size_t keep = MaxNameBytes - Rest;
    while (keep > 0 && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return targetName.substr(0, keep);
}

std::string tempName(std::string_view targetName, std::string_view random) {
    std::string name(tempStem(targetName));
    name += TempInfix;
    name += random;
    name += '-';
    name += hexDigits(tempCheck(targetName, random), TempCheckDigits);
    return name;
}

bool isOurTempName(std::string_view name, std::string_view targetName) {
    const std::string_view stem = tempStem(targetName);
    const size_t randomAt = stem.size() + TempInfix.size();
    if (name.size() != randomAt + TempRandomDigits + 1 + TempCheckDigits ||
        name.substr(0, stem.size()) != stem ||
        name.substr(stem.size(), TempInfix.size()) != TempInfix)
        return false;
    const std::string_view random = name.substr(randomAt, TempRandomDigits);
    for (char c : random)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return name == tempName(targetName, random);
}

std::uint64_t randomBits() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    // No entropy yet (early at boot): the time and the process make the name
    // unlikely to be taken, and O_EXCL makes sure.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    static std::uint64_t counter = 0;
    return (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
           static_cast<std::uint64_t>(now.tv_sec) ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^
           ++counter;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The temporary file of a save, locked (flock) from its creation to the end
// of the save: the lock is how the cleanup tells a running save, however long
// it stalls, from one that was killed, whose lock the kernel released.
struct TempFile {
    FileDescriptor file;
    std::string path;
};

// Makes a new temporary file beside path with O_EXCL, so that it is never a
// file that was there before; the system's error number when none can be made.
Result<TempFile, int> createTempFile(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string targetName = nameOf(path);
    for (int attempt = 0; attempt < MaxTempAttempts; ++attempt) {
        TempFile temp;
        temp.path = folder + tempName(targetName, hexDigits(randomBits(), TempRandomDigits));
        temp.file = FileDescriptor(
            ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!temp.file.valid()) {
            if (errno == EEXIST)
                continue;
            return Failure{errno};
        }
        // The cleanup of another save may have opened the new file before it
        // was locked, and then takes it for a killed save's and removes it:
        // another one is made. (Where the file system has no locks, nobody
        // can lock it, and the cleanup leaves it alone.)
        if (::flock(temp.file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(temp.file.get(), &opened) != 0 || ::lstat(temp.path.c_str(), &named) != 0 ||
            !sameFile(opened, named))
            continue;
        return temp;
    }
    return Failure{EEXIST};
}

// Removes what saves of path that were killed left beside it: files of our
// name and of this user that no save holds locked any more. ownTemp is the
// running save's own.
void removeStaleTempFiles(const std::string& path, const std::string& ownTemp) {
    const std::string folder = folderOf(path);
    const std::string targetName = nameOf(path);
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isOurTempName(entry->d_name, targetName))
            continue;
        const std::string stale = folder + entry->d_name;
        if (stale == ownTemp)
            continue;
        const FileDescriptor file(
            ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid())
            continue;
        // A save that runs, in this program or another, holds the lock.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file under that name (a save that has just ended renamed
        // it): removed while the lock keeps any new save from taking it.
        struct stat named {};
        if (::lstat(stale.c_str(), &named) == 0 && sameFile(opened, named))
            ::unlink(stale.c_str());
    }
    ::closedir(listing);
}

// The system's answers to creating a file that mean the folder takes no new
// file from this user: no write permission on it, or a read-only mount of the
// folder over a file that is itself writable (the file's own file system was
// asked before). Anything else (no free block or inode, a quota, an I/O
// error) is a fault of the disk, not a refusal of the folder: a write in
// place could tear the file there, so the save is refused instead.
bool folderRefusesNewFiles(int createError) {
    return createError == EACCES || createError == EPERM || createError == EROFS;
}

// How the writer of an in-place save ended: the step that failed (None when
// none did) and the system's error number.
struct Overwritten {
    enum class Step : int { None, Write, Cut, Flush } failed = Step::None;
    int code = 0;
};

// Writes bytes over the open file, cuts it to their length and flushes it.
// System calls only: it runs in the writer process (see overwriteInWriter).
Overwritten overwrite(int fd, std::string_view bytes) {
    if (const auto written = writeAll(fd, bytes); !written)
        return {Overwritten::Step::Write, written.error()};
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return {Overwritten::Step::Cut, errno};
    if (::fsync(fd) != 0)
        return {Overwritten::Step::Flush, errno};
    return {};
}

// Runs overwrite in a child process, the writer, and waits for it. A file
// written in place is part new, part old until the write ends; the writer
// is a process of its own, which a kill or a crash of the program does not
// reach, so it finishes the file whatever happens to the program. It holds
// every signal that can be held (a Ctrl+C or a hang-up meant for the program
// waits until it has ended). Where no process can be made, the program
// writes itself.
Overwritten overwriteInWriter(int fd, std::string_view bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return overwrite(fd, bytes);
    FileDescriptor report(ends[0]);
    FileDescriptor reportTo(ends[1]);
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const Overwritten outcome = overwrite(fd, bytes);
        [[maybe_unused]] const ssize_t sent = ::write(reportTo.get(), &outcome, sizeof outcome);
        ::_exit(0);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    static_cast<void>(reportTo.close());
    if (writer < 0)
        return overwrite(fd, bytes);
    // A writer that ends without a word (it was killed itself) may have
    // written part of the file.
    Overwritten outcome{Overwritten::Step::Write, EIO};
    ssize_t n = 0;
    while ((n = ::read(report.get(), &outcome, sizeof outcome)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof outcome))
        outcome = {Overwritten::Step::Write, EIO};
    while (::waitpid(writer, nullptr, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

// The save of a file whose folder takes no new file: the file itself is
// overwritten, cut to the new length and flushed, by a writer process that
// outlives a kill of the program (overwriteInWriter). Not atomic, so only
// used when the replace cannot be. The room for the new content is reserved
// first, so that a full disk or a quota refuses the save before a byte
// changes instead of leaving the file half new, half old.
Status writeInPlace(const std::string& path, std::string_view bytes) {
    using text::fileErrorReason;
    FileDescriptor out(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!out.valid())
        return Failure{fileErrorReason(text::FileWriteAction, path, errno)};
    if (!bytes.empty() &&
        ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return Failure{fileErrorReason(text::FileWriteAction, path, errno)};
    const Overwritten written = overwriteInWriter(out.get(), bytes);
    switch (written.failed) {
    case Overwritten::Step::Write:
    case Overwritten::Step::Cut:
        return Failure{fileErrorReason(text::FileWriteAction, path, written.code)};
    case Overwritten::Step::Flush:
        return Failure{fileErrorReason(text::FileFlushAction, path, written.code)};
    case Overwritten::Step::None:
        break;
    }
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
    // to a file that does not exist yet creates that file. Another user's link
    // in a shared folder such as /tmp is not followed.
    const auto target = saveTarget(givenPath);
    if (!target)
        return Failure{target.error()};
    const std::string& path = *target;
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

    auto made = createTempFile(path);
    if (!made) {
        const int createError = made.error();
        // A file the user may write in a folder that takes no new file (a
        // root-owned folder holding a file made writable for the user). Any
        // other reason refuses the save and leaves the old file whole.
        if (hadFile && S_ISREG(old.st_mode) && folderRefusesNewFiles(createError))
            return writeInPlace(path, bytes);
        return Failure{fileErrorReason(text::FileCreateTempAction, path, createError)};
    }
    FileDescriptor& out = made->file;
    const std::string& temp = made->path;
    // The lock stays while any descriptor of the open file does: this one
    // keeps it past the close that reports a failed write, up to the rename.
    const FileDescriptor lockHolder(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));

    removeStaleTempFiles(path, temp);

    // Whatever fails, the temporary file goes and the old file stays.
    auto fail = [&](std::string_view action, int code) -> Status {
        std::string reason = fileErrorReason(action, path, code);
        static_cast<void>(out.close());
        ::unlink(temp.c_str());
        return Failure{std::move(reason)};
    };

    // The temporary file is made 0600; a new file gets the usual mode, an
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

} // namespace velix::core
