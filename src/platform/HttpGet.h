#pragma once
// One HTTP/1.0 GET that returns the response body, run on the event loop of
// the GUI thread: a direct connection (no proxy, whatever the environment
// says), no authentication, cookies or extra headers, redirects not followed.
// libcurl (libcurl.so.4) is loaded at the first request, not at start; without
// it every request fails as a transfer does.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace velix::platform {

struct HttpTimeouts {
    // Name resolution and connection together.
    std::chrono::milliseconds connect{5000};
    // The read time-out: the transfer is given up once it has moved less than
    // one byte per second for this long.
    std::chrono::seconds read{90};
    // The whole request after the connection: a server that trickles a byte
    // now and then never trips the read time-out, and the check would never
    // end.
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

// How a request is made; the defaults are the program's.
struct HttpOptions {
    HttpTimeouts timeouts;
    std::size_t maxBodyBytes = MaxHttpBodyBytes;
    // The HTTP library's file name (libcurl's versioned name).
    std::string library = "libcurl.so.4";
};

// GETs url and keeps the body, at most maxBodyBytes of it. A body cut at
// maxBodyBytes still counts as a completed exchange; a body broken off by the
// server or by a time-out does not (and is not returned).
//
// Nothing blocks: the sockets and time-outs of the transfer are watched by the
// event loop of the thread that creates the object (the GUI thread, the only
// one that makes requests), so windows repaint, timers tick and menus open
// while the server takes its time. done gets the outcome once, from that
// event loop, never from within the constructor; the object may be destroyed
// inside done. Destroying it before then abandons the request at once: the
// connection is closed and done is never called.
class HttpGet {
  public:
    using Done = std::function<void(HttpGetResult)>;

    HttpGet(const std::string& url, Done done, const HttpOptions& options = {});
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

  private:
    class Transfer;
    std::unique_ptr<Transfer> transfer_;
};

} // namespace velix::platform
