#pragma once
// One blocking HTTP/1.0 GET that returns the response body: a direct
// connection (no proxy, whatever the environment says), no authentication,
// cookies or extra headers, redirects not followed. libcurl (libcurl.so.4) is
// loaded at the first request, not at start; without it every request fails
// as a transfer does.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace velix::platform {

struct HttpTimeouts {
    // Name resolution and connection together.
    std::chrono::milliseconds connect{5000};
    // The read time-out: the transfer is given up once it has moved less than
    // one byte per second for this long.
    std::chrono::seconds read{90};
    // The whole request after the connection: a server that trickles a byte
    // now and then never trips the read time-out, and the GUI thread waits.
    std::chrono::milliseconds total{30000};
};

struct HttpGetResult {
    // The exchange with the server completed (any status code); false for a
    // name, connection or time-out failure.
    bool completed = false;
    long status = 0;  // HTTP status code when completed
    std::string body; // the response body, whatever the status
    // The Content-Encoding the server gave its body ("gzip", ...), empty when
    // it named none; a body so encoded is passed on as it came.
    std::string contentEncoding;
    bool bodyCut = false; // the body was longer than maxBodyBytes
    std::string error;    // why it did not complete
};

// Longest body kept; the rest is not downloaded, so a server that sends
// without end stops there. One that trickles is stopped by the overall limit.
inline constexpr std::size_t MaxHttpBodyBytes = 64 * 1024;

// GETs url and keeps the body, at most maxBodyBytes of it. A body cut at
// maxBodyBytes still counts as a completed exchange; a body broken off by the
// server, a time-out or a termination signal (terminationRequested(), polled
// at least once a second) does not (and is not returned).
HttpGetResult httpGet(const std::string& url, std::size_t maxBodyBytes = MaxHttpBodyBytes);

// Test seam: shorter time-outs for every later request; nullopt restores the
// defaults.
void setHttpTimeoutsForTesting(std::optional<HttpTimeouts> timeouts);

// Test seam: the HTTP library's file name for every later request, in place
// of libcurl.so.4; nullopt restores it.
void setHttpLibraryForTesting(std::optional<std::string> fileName);

} // namespace velix::platform
