#include "about/UpdateFetch.h"

#include "core/AsciiText.h"
#include "core/Messages.h"
#include "platform/HttpGet.h"
#include "platform/WebSite.h"

#include <unistd.h>
#include <utility>

namespace velix::about {

namespace {

// The check that is running, if any.
UpdateFetch* runningCheck = nullptr;

// Only the server's 200 answer holds the version file, and only as it was
// stored: an error page, a redirect or any other status, and a body that the
// server compressed unasked, count as a failed transfer.
bool holdsVersionFile(const platform::HttpGetResult& response) {
    if (!response.completed || response.status != 200)
        return false;
    return response.contentEncoding.empty() ||
           core::sameAsciiText(response.contentEncoding, "identity");
}

} // namespace

core::Result<std::unique_ptr<UpdateFetch>, UpdateFetchError>
UpdateFetch::start(const platform::WebSite& site, const platform::HttpOptions& http, Done done,
                   std::string tempPath) {
    if (runningCheck != nullptr)
        runningCheck->abandon();
    // The name lies in whatever directory the program was started from: a
    // link, FIFO or directory in its place is not written through.
    auto out =
        core::openRegularFile(tempPath, core::FileAccess::CreateOrTruncate, core::Links::Refuse);
    if (!out)
        return core::Failure{UpdateFetchError{UpdateFetchFailure::CreateFailed,
                                              std::string(core::text::UpdateTempCreateReason)}};
    std::unique_ptr<UpdateFetch> check(new UpdateFetch(site.url(VersionFilePath), http,
                                                       std::move(tempPath), std::move(out).value(),
                                                       std::move(done)));
    runningCheck = check.get();
    return check;
}

UpdateFetch::UpdateFetch(const std::string& url, const platform::HttpOptions& http,
                         std::string tempPath, core::FileDescriptor out, Done done)
    : tempPath_(std::move(tempPath)), out_(std::move(out)), done_(std::move(done)),
      request_(std::make_unique<platform::HttpGet>(
          url, [this](const platform::HttpGetResult& response) { answered(response); }, http)) {}

UpdateFetch::~UpdateFetch() {
    abandon();
}

void UpdateFetch::abandon() {
    if (!running())
        return;
    request_.reset();
    runningCheck = nullptr;
    done_ = nullptr;
    static_cast<void>(readBack());
}

void UpdateFetch::answered(const platform::HttpGetResult& response) {
    // The client is released whatever the outcome (this runs inside its
    // delivery, which allows it).
    request_.reset();
    runningCheck = nullptr;
    // Errors while writing are ignored: the read-back finds what is there.
    if (holdsVersionFile(response))
        static_cast<void>(core::writeAll(out_.get(), response.body));
    Outcome outcome = readBack();
    // Taken out first: done may destroy this check.
    Done done = std::move(done_);
    if (done)
        done(std::move(outcome));
}

UpdateFetch::Outcome UpdateFetch::readBack() {
    static_cast<void>(out_.close());
    // Only the first two lines matter; the body was cut at this size too.
    const auto bytes =
        core::readFileStart(tempPath_, platform::MaxHttpBodyBytes, core::Links::Refuse);
    if (!bytes)
        return core::Failure{UpdateFetchError{bytes.error().kind == core::ReadFailure::ReadFailed
                                                  ? UpdateFetchFailure::ReadFailed
                                                  : UpdateFetchFailure::ReopenFailed,
                                              std::string(core::text::UpdateTempReadReason)}};
    auto file = core::parseVersionFile(*bytes);
    if (!file)
        return core::Failure{UpdateFetchError{UpdateFetchFailure::InvalidNumber, file.error()}};
    ::unlink(tempPath_.c_str());
    return std::move(file).value();
}

} // namespace velix::about
