#include "about/UpdateFetch.h"

#include "platform/HttpGet.h"
#include "platform/WebSite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace velix::about {

namespace {

// An open file descriptor, closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// Opens path without following a link and without blocking on a FIFO, and
// keeps it only when it is a regular file: the name lies in whatever directory
// the program was started from.
Fd openRegular(const std::string& path, int flags) {
    Fd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        return fd;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        fd.close();
    return fd;
}

void writeIgnoringErrors(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The whole file, at most limit bytes of it; false on a read error.
bool readUpTo(int fd, std::size_t limit, std::string& bytes) {
    char buffer[8192];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace

UpdateFetch fetchVersionFile(const std::string& tempPath) {
    UpdateFetch result;
    {
        Fd out = openRegular(tempPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (!out.valid()) {
            result.outcome = UpdateFetch::Outcome::CreateFailed;
            return result;
        }
        // The client lives only inside httpGet: released whatever the outcome.
        const platform::HttpGetResult response = platform::httpGet(webSiteUrl(VersionFilePath));
        if (response.completed)
            writeIgnoringErrors(out.get(), response.body);
    }

    std::string bytes;
    {
        Fd in = openRegular(tempPath, O_RDONLY);
        if (!in.valid()) {
            result.outcome = UpdateFetch::Outcome::ReopenFailed;
            return result;
        }
        // Only the first two lines matter; the body was cut at this size too.
        if (!readUpTo(in.get(), platform::MaxHttpBodyBytes, bytes)) {
            result.outcome = UpdateFetch::Outcome::ReadFailed;
            return result;
        }
    }

    const VersionFileRead read = parseVersionFile(bytes);
    if (read.error != VersionFileError::None) {
        result.outcome = UpdateFetch::Outcome::InvalidNumber;
        return result;
    }
    ::unlink(tempPath.c_str());
    result.file = read.file;
    return result;
}

} // namespace velix::about
