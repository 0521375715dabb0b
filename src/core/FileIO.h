#pragma once
// Whole-file and piecewise reading, and the atomic replace used by every save.
#include "core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// Why a file could not be read: the kind, for callers that treat kinds
// differently, and the reason (Russian, with the file's name) for the user.
enum class ReadFailure {
    NotFound,   // nothing under the name
    NotAFile,   // a directory, FIFO or other non-regular file (or a link, where refused)
    OpenFailed, // there, but it could not be opened
    ReadFailed, // opened, but reading it failed
    TooLarge,   // larger than the caller's limit; not read
};
struct ReadError {
    ReadFailure kind;
    std::string reason;
};

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now; the system's error number when that fails, else 0.
    int close();

  private:
    int fd_ = -1;
};

enum class FileAccess { Read, CreateOrTruncate };
enum class Links { Follow, Refuse };

// Opens path without blocking on a FIFO and keeps it only when it is a regular
// file. CreateOrTruncate opens it for writing, made (mode 0666 less the umask)
// when missing and cut to nothing otherwise. With Links::Refuse a link in the
// name's place is not followed and counts as NotAFile.
Result<FileDescriptor, ReadError> openRegularFile(const std::string& path, FileAccess access,
                                                  Links links = Links::Follow);

// Reads every byte up to the physical end of the file. A directory in place of
// the file is NotAFile.
Result<std::string, ReadError> readWholeFile(const std::string& path);
// The same for a file of at most maxBytes; a larger one is TooLarge, refused
// before anything is read.
Result<std::string, ReadError> readWholeFile(const std::string& path, std::uint64_t maxBytes);
// The first maxBytes bytes of the file (all of a shorter one); the rest is
// not read.
Result<std::string, ReadError> readFileStart(const std::string& path, std::uint64_t maxBytes,
                                             Links links = Links::Follow);

// Writes every byte at the descriptor's position; the system's error number
// when a write fails.
Result<void, int> writeAll(int fd, std::string_view bytes);

// One step through a file: bytes that were read, or a run of zero bytes that
// a hole of a sparse file holds (not read: it costs neither time nor memory).
// Both empty at the end of the file.
struct FilePiece {
    std::string_view bytes;
    std::uint64_t zeros = 0;
    bool atEnd() const { return bytes.empty() && zeros == 0; }
};

// A regular file read piece by piece through one buffer of its own, so that
// memory stays the same whatever the size of the file. The file is opened as
// readWholeFile opens it (a FIFO or a directory is NotAFile).
class FileReader {
  public:
    explicit FileReader(const std::string& path);

    // Success while the file is open and no read has failed.
    const Result<void, ReadError>& status() const { return status_; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // The next piece; the bytes stay valid until the next call. After a read
    // error the piece is empty and status() is ReadFailed.
    FilePiece next();

  private:
    std::string path_;
    FileDescriptor file_;
    Result<void, ReadError> status_;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
    bool holesKnown_ = true; // the file system answers SEEK_DATA / SEEK_HOLE
    std::vector<char> buffer_;
};

// True when a regular file (or a link to one) exists at path.
bool regularFileExists(const std::string& path);

// Which file a name stands for and which version of it: the file itself
// (device and inode, after following links) and when its content or its
// entry last changed, with its size. An atomic save gives the name a new
// file; a write in place changes the times.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
    bool sameFile(const FileStamp& other) const {
        return device == other.device && inode == other.inode;
    }
};
// The stamp of what path names now; nullopt when nothing can be found there.
std::optional<FileStamp> fileStamp(const std::string& path);

// Writes bytes to a new temporary file "<name>.velix-save-<r>-<c>" beside
// path (made with O_EXCL and locked while the save runs), flushes it to disk
// and renames it over path. On any failure the temporary file is removed, the
// old file is left whole and the reason (Russian, with the system's reason)
// is returned. Temporary files that killed saves of path left (our name, our
// user, no lock held) are removed.
// An existing file keeps its permission bits; a link keeps pointing at the
// file it names, which is the one replaced (or created, when it does not
// exist yet), unless it is another user's link in a sticky folder open to
// all. An existing file that the user may write in a folder that refuses new
// files to the user is overwritten in place and flushed instead (not
// atomic); any other failure to make the temporary file refuses the save.
Status writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace velix::core
