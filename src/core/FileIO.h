#pragma once
// Whole-file and piecewise reading, and the atomic replace used by every save.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::platform {

enum class ReadError { None, NotFound, NotAFile, Unreadable, TooLarge };

struct ReadResult {
    ReadError error = ReadError::None;
    std::string bytes;
    bool ok() const { return error == ReadError::None; }
};

// Reads every byte up to the physical end of the file. A directory in place of
// the file is NotAFile.
ReadResult readWholeFile(const std::string& path);
// The same for a file of at most maxBytes; a larger one is TooLarge, refused
// before anything is read.
ReadResult readWholeFile(const std::string& path, std::uint64_t maxBytes);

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
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // None while the file is open and no read has failed.
    ReadError error() const { return error_; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // The next piece; the bytes stay valid until the next call. After a read
    // error the piece is empty and error() is Unreadable.
    FilePiece next();

  private:
    int fd_ = -1;
    ReadError error_ = ReadError::None;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
    bool holesKnown_ = true; // the file system answers SEEK_DATA / SEEK_HOLE
    std::vector<char> buffer_;
};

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
