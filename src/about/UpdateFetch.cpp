#include "about/UpdateFetch.h"

#include "core/AsciiText.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "platform/HttpGet.h"
#include "platform/WebSite.h"

#include <unistd.h>
#include <utility>

namespace velix::about {

namespace {

// Only the server's 200 answer holds the version file, and only as it was
// stored: an error page, a redirect or any other status, and a body that the
// server compressed unasked, count as a failed transfer.
bool holdsVersionFile(const platform::HttpGetResult& response) {
    if (!response.completed || response.status != 200)
        return false;
    return response.contentEncoding.empty() || sameAsciiText(response.contentEncoding, "identity");
}

} // namespace

Result<VersionFile, UpdateFetchError> fetchVersionFile(const std::string& tempPath) {
    using platform::FileAccess;
    using platform::Links;
    // The name lies in whatever directory the program was started from: a
    // link, FIFO or directory in its place is not written through.
    {
        auto out = platform::openRegularFile(tempPath, FileAccess::CreateOrTruncate, Links::Refuse);
        if (!out)
            return Failure{UpdateFetchError{UpdateFetchFailure::CreateFailed,
                                            std::string(text::UpdateTempCreateReason)}};
        // The client lives only inside httpGet: released whatever the outcome.
        const platform::HttpGetResult response = platform::httpGet(webSiteUrl(VersionFilePath));
        // Errors while writing are ignored: the read-back finds what is there.
        if (holdsVersionFile(response))
            static_cast<void>(platform::writeAll(out->get(), response.body));
    }

    // Only the first two lines matter; the body was cut at this size too.
    const auto bytes = platform::readFileStart(tempPath, platform::MaxHttpBodyBytes, Links::Refuse);
    if (!bytes)
        return Failure{UpdateFetchError{bytes.error().kind == platform::ReadFailure::ReadFailed
                                            ? UpdateFetchFailure::ReadFailed
                                            : UpdateFetchFailure::ReopenFailed,
                                        std::string(text::UpdateTempReadReason)}};

    auto file = parseVersionFile(*bytes);
    if (!file)
        return Failure{UpdateFetchError{UpdateFetchFailure::InvalidNumber, file.error()}};
    ::unlink(tempPath.c_str());
    return std::move(file).value();
}

} // namespace velix::about
