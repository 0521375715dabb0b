#pragma once
// The file and network steps of the update check: the temporary file, the one
// GET of the version file, the read-back and the clean-up. The request runs on
// the event loop, so the program stays responsive until the answer comes.
#include "core/FileIO.h"
#include "core/Result.h"
#include "core/UpdateCheck.h"

#include <functional>
#include <memory>
#include <string>

namespace velix::platform {
class HttpGet;
struct HttpGetResult;
struct HttpOptions;
class WebSite;
} // namespace velix::platform

namespace velix::about {

// A relative name: it lies in the process's current directory.
inline constexpr const char* UpdateTempFileName = "Velix.tmp";
inline constexpr const char* VersionFilePath = "/version.txt";

// Why the check stopped: the kind, which decides whether the about box says
// so, and the reason (Russian) it then shows.
enum class UpdateFetchFailure {
    CreateFailed,  // the temporary file could not be created; nothing was sent
    ReopenFailed,  // it could not be opened again for reading; left in place
    ReadFailed,    // reading it back failed; left in place
    InvalidNumber, // its first token is not a 32-bit decimal integer; left in place
};
struct UpdateFetchError {
    UpdateFetchFailure kind;
    std::string reason;
};

// One check, from the temporary file's creation to the answer:
//
// 1. start creates (or truncates) tempPath; a link, directory or other
//    non-regular file in its place counts as "cannot be created", which is
//    start's own failure: nothing is sent, and no check runs.
// 2-4. It GETs the version file from the web site host; when the answer
//    comes, a 200 answer writes its body (at most 64 KiB) into the file. Any
//    other status, a body under a Content-Encoding other than identity, and
//    a failed exchange write nothing, which reads back as build 0 and no
//    error; errors while writing are ignored.
// 5-7. Then it reads the file back, parses it, deletes it, and hands the
//    outcome to done, from the event loop.
//
// The body is written in one step after the exchange, so no state of the
// check leaves the file half-written.
class UpdateFetch {
  public:
    using Outcome = core::Result<core::VersionFile, UpdateFetchError>;
    using Done = std::function<void(Outcome)>;

    // One check runs at a time: one still running is abandoned first, so
    // that two never share the temporary file.
    // site: where the version file is asked for; http: how.
    static core::Result<std::unique_ptr<UpdateFetch>, UpdateFetchError>
    start(const platform::WebSite& site, const platform::HttpOptions& http, Done done,
          std::string tempPath = UpdateTempFileName);

    // A check still running is abandoned: the request is cancelled at once
    // and the check ends as after a failed transfer (nothing written, the
    // empty file read back and deleted), without calling done. The object
    // may be destroyed inside done.
    ~UpdateFetch();
    UpdateFetch(const UpdateFetch&) = delete;
    UpdateFetch& operator=(const UpdateFetch&) = delete;

    // True from start until done is called or the check is abandoned.
    bool running() const { return request_ != nullptr; }

  private:
    UpdateFetch(const std::string& url, const platform::HttpOptions& http, std::string tempPath,
                core::FileDescriptor out, Done done);

    void answered(const platform::HttpGetResult& response);
    void abandon();
    // Steps 4-7 on whatever the file holds.
    Outcome readBack();

    std::string tempPath_;
    core::FileDescriptor out_;
    Done done_;
    std::unique_ptr<platform::HttpGet> request_;
};

} // namespace velix::about
