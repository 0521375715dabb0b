#include "HttpGet.h"

#include "platform/Termination.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>

namespace velix::platform {

namespace {

std::optional<HttpTimeouts>& testTimeouts() {
    static std::optional<HttpTimeouts> timeouts;
    return timeouts;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::size_t maxBodyBytes;
    std::string body;
    bool cut = false;
};

// Returning less than given makes curl stop with CURLE_WRITE_ERROR; that is
// how the transfer ends once the limit is reached.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = transfer->maxBodyBytes - transfer->body.size();
    const std::size_t taken = bytes < room ? bytes : room;
    transfer->body.append(data, taken);
    if (taken < bytes) {
        transfer->cut = true;
        return 0;
    }
    return bytes;
}

// Called by curl while it waits as well as while data flows; a non-zero
// return ends the transfer as failed.
int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return terminationRequested() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

HttpGetResult httpGet(const std::string& url, std::size_t maxBodyBytes) {
    initCurlOnce();
    HttpGetResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "cannot create the HTTP client";
        return result;
    }
    const HttpTimeouts timeouts = testTimeouts().value_or(HttpTimeouts{});
    if (terminationRequested()) {
        result.error = "the program is ending";
        return result;
    }
    Transfer transfer{maxBodyBytes, {}, false};
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // Only plain HTTP, and no redirect is followed anywhere.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A direct connection: neither http_proxy nor no_proxy from the
    // environment take part.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Time-outs without signals: the GUI thread is the one that waits.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.read.count()));
    // The overall limit counts from the start: the connection's share first.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     static_cast<long>((timeouts.connect + timeouts.total).count()));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    // Error statuses keep their body: it is what the caller reads.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.cut)) {
        result.completed = true;
        result.body = std::move(transfer.body);
        result.bodyCut = transfer.cut;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
        return result;
    }
    result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    return result;
}

void setHttpTimeoutsForTesting(std::optional<HttpTimeouts> timeouts) {
    testTimeouts() = timeouts;
}

} // namespace velix::platform
