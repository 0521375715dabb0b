#include "platform/HttpGet.h"

#include "core/AsciiText.h"

// Only for the types and constants: the library itself is loaded at the
// first request (see CurlApi), so that a program that never asks the network
// does not carry libcurl and its chain of TLS and directory libraries.
#include <curl/curl.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace velix::platform {

namespace {

// The few functions of libcurl's easy and multi interfaces that a request
// uses, found in the library of the versioned name (the ABI these
// declarations are for). The library is never unloaded: libcurl is not made
// to be loaded twice.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_setopt) multiSetopt = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_socket_action) socketAction = nullptr;
    decltype(&curl_multi_info_read) infoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    std::string loadError; // empty when every function was found
};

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
        !resolve(library, "curl_easy_getinfo", api.getinfo) ||
        !resolve(library, "curl_easy_strerror", api.strerror) ||
        !resolve(library, "curl_easy_cleanup", api.cleanup) ||
        !resolve(library, "curl_multi_init", api.multiInit) ||
        !resolve(library, "curl_multi_setopt", api.multiSetopt) ||
        !resolve(library, "curl_multi_add_handle", api.multiAdd) ||
        !resolve(library, "curl_multi_remove_handle", api.multiRemove) ||
        !resolve(library, "curl_multi_socket_action", api.socketAction) ||
        !resolve(library, "curl_multi_info_read", api.infoRead) ||
        !resolve(library, "curl_multi_cleanup", api.multiCleanup)) {
        api = CurlApi{};
        api.loadError = "the HTTP library lacks a function of its easy or multi interface";
        return api;
    }
    // Not thread-safe, and needed once: this runs on the GUI thread, the only
    // one that makes requests.
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        api = CurlApi{};
        api.loadError = "the HTTP library cannot be initialised";
    }
    return api;
}

// The library of that file name, loaded at the first request that names it
// and kept for every later one.
CurlApi curlApi(const std::string& fileName) {
    static std::map<std::string, CurlApi, std::less<>> loaded;
    auto found = loaded.find(fileName);
    if (found == loaded.end())
        found = loaded.emplace(fileName, loadCurl(fileName)).first;
    return found->second;
}

// What has come in so far.
struct Received {
    std::size_t maxBodyBytes;
    std::string body;
    bool cut = false;
    std::string contentEncoding;
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::sameAsciiText(text.substr(0, prefix.size()), prefix);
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
    auto* received = static_cast<Received*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    constexpr std::string_view Encoding = "content-encoding:";
    if (startsWithNoCase(line, "http/")) {
        received->contentEncoding.clear();
    } else if (startsWithNoCase(line, Encoding)) {
        if (!received->contentEncoding.empty())
            received->contentEncoding += ", ";
        received->contentEncoding += stripped(line.substr(Encoding.size()));
    }
    return bytes;
}

// Returning less than given makes curl stop with CURLE_WRITE_ERROR; that is
// how the transfer ends once the limit is reached.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = received->maxBodyBytes - received->body.size();
    const std::size_t taken = bytes < room ? bytes : room;
    received->body.append(data, taken);
    if (taken < bytes) {
        received->cut = true;
        return 0;
    }
    return bytes;
}

} // namespace

// One request on curl's multi interface, driven by the event loop: curl names
// the sockets it waits on and the time-out it needs next; a socket notifier
// per socket and direction and one timer hand those events back to it.
// Nothing here calls the user's code except finish's delivery, which comes
// from the event loop on its own, so the object can be destroyed in it.
class HttpGet::Transfer {
  public:
    Transfer(const std::string& url, const HttpOptions& options, Done done);
    ~Transfer() { release(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

  private:
    // The watchers of one socket, made when curl first waits on it, switched
    // off when it is done with it, and destroyed with the transfer (never in
    // a handler, which may be the watcher's own).
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*);
    static int onTimer(CURLM*, long timeoutMs, void* user);

    bool start(const std::string& url);
    void watch(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
               QSocketNotifier::Type type, bool wanted);
    void act(curl_socket_t socket, int events);
    void complete(CURLcode code);
    void release();
    void finish();

    const CurlApi api_;
    const HttpTimeouts timeouts_;
    Received received_;
    char errorText_[CURL_ERROR_SIZE] = {};
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    std::map<curl_socket_t, Watch> sockets_;
    QTimer curlTimer_;
    // The receiver of the delivery: gone with the transfer, and the delivery
    // with it.
    QObject context_;
    Done done_;
    HttpGetResult result_;
};

HttpGet::Transfer::Transfer(const std::string& url, const HttpOptions& options, Done done)
    : api_(curlApi(options.library)),
      timeouts_(options.timeouts), received_{options.maxBodyBytes, {}, false, {}},
      done_(std::move(done)) {
    curlTimer_.setSingleShot(true);
    QObject::connect(&curlTimer_, &QTimer::timeout, &curlTimer_,
                     [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    if (!start(url)) {
        release();
        finish();
    }
}

bool HttpGet::Transfer::start(const std::string& url) {
    if (!api_.loadError.empty()) {
        result_.error = api_.loadError;
        return false;
    }
    easy_ = api_.init();
    multi_ = api_.multiInit();
    if (easy_ == nullptr || multi_ == nullptr) {
        result_.error = "cannot create the HTTP client";
        return false;
    }

    CURL* c = easy_;
    api_.setopt(c, CURLOPT_URL, url.c_str());
    api_.setopt(c, CURLOPT_HTTPGET, 1L);
    api_.setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // Only plain HTTP, and no redirect is followed anywhere.
    api_.setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    api_.setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A direct connection: neither http_proxy nor no_proxy from the
    // environment take part.
    api_.setopt(c, CURLOPT_PROXY, "");
    api_.setopt(c, CURLOPT_NOPROXY, "*");
    api_.setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Time-outs without signals: they would reach whichever thread runs.
    api_.setopt(c, CURLOPT_NOSIGNAL, 1L);
    api_.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    api_.setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api_.setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts_.read.count()));
    // The overall limit counts from the start: the connection's share first.
    api_.setopt(c, CURLOPT_TIMEOUT_MS,
                static_cast<long>((timeouts_.connect + timeouts_.total).count()));
    // An abandoned request does not wait for a name lookup still running on
    // curl's resolver thread: that thread is left to end on its own.
    api_.setopt(c, CURLOPT_QUICK_EXIT, 1L);
    // Error statuses keep their body: it is what the caller reads.
    api_.setopt(c, CURLOPT_FAILONERROR, 0L);
    api_.setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    api_.setopt(c, CURLOPT_WRITEDATA, &received_);
    api_.setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    api_.setopt(c, CURLOPT_HEADERDATA, &received_);
    api_.setopt(c, CURLOPT_ERRORBUFFER, errorText_);

    api_.multiSetopt(multi_, CURLMOPT_SOCKETFUNCTION, &onSocket);
    api_.multiSetopt(multi_, CURLMOPT_SOCKETDATA, this);
    api_.multiSetopt(multi_, CURLMOPT_TIMERFUNCTION, &onTimer);
    api_.multiSetopt(multi_, CURLMOPT_TIMERDATA, this);
    // Asks for a time-out of 0 ms through onTimer: the transfer starts from
    // the event loop.
    if (api_.multiAdd(multi_, easy_) != CURLM_OK) {
        result_.error = "cannot start the HTTP request";
        return false;
    }
    return true;
}

int HttpGet::Transfer::onSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto* transfer = static_cast<Transfer*>(user);
    Watch& watching = transfer->sockets_[socket];
    // CURL_POLL_REMOVE wants neither.
    transfer->watch(watching.read, socket, QSocketNotifier::Read,
                    what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    transfer->watch(watching.write, socket, QSocketNotifier::Write,
                    what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

int HttpGet::Transfer::onTimer(CURLM*, long timeoutMs, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (timeoutMs < 0)
        transfer->curlTimer_.stop();
    else
        transfer->curlTimer_.start(static_cast<int>(std::min<long>(timeoutMs, INT_MAX)));
    return 0;
}

void HttpGet::Transfer::watch(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
                              QSocketNotifier::Type type, bool wanted) {
    if (!notifier) {
        if (!wanted)
            return;
        notifier = std::make_unique<QSocketNotifier>(socket, type);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, socket, events] { act(socket, events); });
    }
    notifier->setEnabled(wanted);
}

void HttpGet::Transfer::act(curl_socket_t socket, int events) {
    if (multi_ == nullptr)
        return; // an event that was on its way when the transfer ended
    int running = 0;
    api_.socketAction(multi_, socket, events, &running);
    int queued = 0;
    while (const CURLMsg* message = api_.infoRead(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            complete(message->data.result);
            return;
        }
    }
}

void HttpGet::Transfer::complete(CURLcode code) {
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && received_.cut)) {
        result_.completed = true;
        result_.body = std::move(received_.body);
        result_.bodyCut = received_.cut;
        result_.contentEncoding = std::move(received_.contentEncoding);
        api_.getinfo(easy_, CURLINFO_RESPONSE_CODE, &result_.status);
    } else {
        result_.error = errorText_[0] != '\0' ? errorText_ : api_.strerror(code);
    }
    release();
    finish();
}

void HttpGet::Transfer::release() {
    // curl closes its sockets here, telling onSocket and onTimer first.
    if (multi_ != nullptr && easy_ != nullptr)
        api_.multiRemove(multi_, easy_);
    if (easy_ != nullptr)
        api_.cleanup(easy_);
    if (multi_ != nullptr)
        api_.multiCleanup(multi_);
    easy_ = nullptr;
    multi_ = nullptr;
    curlTimer_.stop();
    for (auto& [socket, watching] : sockets_) {
        for (const auto& notifier : {watching.read.get(), watching.write.get()}) {
            if (notifier != nullptr)
                notifier->setEnabled(false);
        }
    }
}

void HttpGet::Transfer::finish() {
    QTimer::singleShot(0, &context_, [this] {
        // Taken out first: done may destroy this transfer.
        Done done = std::move(done_);
        HttpGetResult result = std::move(result_);
        if (done)
            done(std::move(result));
    });
}

HttpGet::HttpGet(const std::string& url, Done done, const HttpOptions& options)
    : transfer_(std::make_unique<Transfer>(url, options, std::move(done))) {}

HttpGet::~HttpGet() = default;

} // namespace velix::platform
