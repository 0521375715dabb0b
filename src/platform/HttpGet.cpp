#include "platform/HttpGet.h"

#include "core/AsciiText.h"
#include "platform/Termination.h"

// Only for the types and constants: the library itself is loaded at the
// first request (see CurlApi), so that a program that never asks the network
// does not carry libcurl and its chain of TLS and directory libraries.
#include <curl/curl.h>

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace velix::platform {

namespace {

std::optional<HttpTimeouts>& testTimeouts() {
    static std::optional<HttpTimeouts> timeouts;
    return timeouts;
}

// The few functions of libcurl's easy interface that a request uses, found
// in the library of the versioned name (the ABI these declarations are for).
// The library is never unloaded: libcurl is not made to be loaded twice.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    std::string loadError; // empty when every function was found
};

constexpr const char* CurlLibrary = "libcurl.so.4";

std::optional<std::string>& testLibrary() {
    static std::optional<std::string> library;
    return library;
}

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

CurlApi loadCurl(const std::string& fileName) {
    CurlApi api;
    void* library = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        api.loadError = "the HTTP library cannot be loaded: " +
                        (reason != nullptr ? std::string(reason) : fileName);
        return api;
    }
    if (!resolve(library, "curl_global_init", api.globalInit) ||
        !resolve(library, "curl_easy_init", api.init) ||
        !resolve(library, "curl_easy_setopt", api.setopt) ||
        !resolve(library, "curl_easy_perform", api.perform) ||
        !resolve(library, "curl_easy_getinfo", api.getinfo) ||
        !resolve(library, "curl_easy_strerror", api.strerror) ||
        !resolve(library, "curl_easy_cleanup", api.cleanup)) {
        api = CurlApi{};
        api.loadError = "the HTTP library lacks a function of its easy interface";
        return api;
    }
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        api = CurlApi{};
        api.loadError = "the HTTP library cannot be initialised";
    }
    return api;
}

std::mutex curlMutex;
std::optional<CurlApi> loadedCurl;

// The library, loaded at the first request.
CurlApi curlApi() {
    const std::lock_guard lock(curlMutex);
    if (!loadedCurl)
        loadedCurl = loadCurl(testLibrary().value_or(CurlLibrary));
    return *loadedCurl;
}

struct Transfer {
    std::size_t maxBodyBytes;
    std::string body;
    bool cut = false;
    std::string contentEncoding;
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameAsciiText(text.substr(0, prefix.size()), prefix);
}

std::string_view stripped(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// One header line at a time, the status line included; the encoding noted is
// that of the last response, as a new status line starts a new header block.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    constexpr std::string_view Encoding = "content-encoding:";
    if (startsWithNoCase(line, "http/")) {
        transfer->contentEncoding.clear();
    } else if (startsWithNoCase(line, Encoding)) {
        if (!transfer->contentEncoding.empty())
            transfer->contentEncoding += ", ";
        transfer->contentEncoding += stripped(line.substr(Encoding.size()));
    }
    return bytes;
}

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

} // namespace

HttpGetResult httpGet(const std::string& url, std::size_t maxBodyBytes) {
    HttpGetResult result;
    const CurlApi api = curlApi();
    if (!api.loadError.empty()) {
        result.error = api.loadError;
        return result;
    }
    std::unique_ptr<CURL, decltype(api.cleanup)> curl(api.init(), api.cleanup);
    if (!curl) {
        result.error = "cannot create the HTTP client";
        return result;
    }
    const HttpTimeouts timeouts = testTimeouts().value_or(HttpTimeouts{});
    if (terminationRequested()) {
        result.error = "the program is ending";
        return result;
    }
    Transfer transfer{maxBodyBytes, {}, false, {}};
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    api.setopt(c, CURLOPT_URL, url.c_str());
    api.setopt(c, CURLOPT_HTTPGET, 1L);
    api.setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // Only plain HTTP, and no redirect is followed anywhere.
    api.setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    api.setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A direct connection: neither http_proxy nor no_proxy from the
    // environment take part.
    api.setopt(c, CURLOPT_PROXY, "");
    api.setopt(c, CURLOPT_NOPROXY, "*");
    api.setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Time-outs without signals: the GUI thread is the one that waits.
    api.setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    api.setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.read.count()));
    // The overall limit counts from the start: the connection's share first.
    api.setopt(c, CURLOPT_TIMEOUT_MS,
               static_cast<long>((timeouts.connect + timeouts.total).count()));
    api.setopt(c, CURLOPT_NOPROGRESS, 0L);
    api.setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    // Error statuses keep their body: it is what the caller reads.
    api.setopt(c, CURLOPT_FAILONERROR, 0L);
    api.setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    api.setopt(c, CURLOPT_WRITEDATA, &transfer);
    api.setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    api.setopt(c, CURLOPT_HEADERDATA, &transfer);
    api.setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = api.perform(c);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.cut)) {
        result.completed = true;
        result.body = std::move(transfer.body);
        result.bodyCut = transfer.cut;
        result.contentEncoding = std::move(transfer.contentEncoding);
        api.getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
        return result;
    }
    result.error = errorText[0] != '\0' ? errorText : api.strerror(code);
    return result;
}

void setHttpTimeoutsForTesting(std::optional<HttpTimeouts> timeouts) {
    testTimeouts() = timeouts;
}

void setHttpLibraryForTesting(std::optional<std::string> fileName) {
    const std::lock_guard lock(curlMutex);
    testLibrary() = std::move(fileName);
    // Loaded again at the next request; a library once loaded stays mapped.
    loadedCurl.reset();
}

} // namespace velix::platform
