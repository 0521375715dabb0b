#include "desktop/SingleInstance.h"

#include "core/Messages.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velix::desktop {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view RequestHeader = "velix-open 1\n";
constexpr char TakenAnswer = 'y';
// A request names at most a few paths; anything longer is not one.
constexpr std::size_t MaxRequestBytes = std::size_t{64} * 1024;
constexpr int ListenBacklog = 16;
// How long a start tries to reach the program that holds the lock: it may
// have only just taken it, or be ending and about to let go of it.
constexpr auto ReachTimeout = std::chrono::seconds(10);
constexpr auto RetryPause = std::chrono::milliseconds(20);
// How long a start waits for its request to be taken. A program busy longer
// (the about box's update check blocks it for up to 40 s) takes the request
// from the socket when it is free again.
constexpr int AnswerTimeoutMs = 5000;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    return true;
}

enum class HandOver { Taken, Waiting, NotListening, Dropped };

// Sends the request to the program listening at socketPath.
HandOver handOver(const std::string& socketPath, const std::string& request) {
    sockaddr_un address{};
    if (!socketAddress(socketPath, address))
        return HandOver::NotListening;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return HandOver::NotListening;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return HandOver::NotListening;
    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL: a program that closed the connection is an answer,
        // not a SIGPIPE.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return HandOver::Dropped;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    pollfd answer{fd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&answer, 1, AnswerTimeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return HandOver::Waiting;
    char byte = 0;
    ssize_t n = 0;
    do
        n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    // No answer at all: the program ended, or is ending, without taking it.
    return n == 1 && byte == TakenAnswer ? HandOver::Taken : HandOver::Dropped;
}

// The listening socket of the lock's new holder; -1 when it cannot be made.
int listenAt(const std::string& socketPath) {
    sockaddr_un address{};
    if (!socketAddress(socketPath, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A socket left by a program that was killed: nobody listens there any
    // more, since whoever listens holds the lock.
    ::unlink(socketPath.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, ListenBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string instanceName(const std::string& settingsPath) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(settingsPath, error), error);
    const std::string key = error ? settingsPath : canonical.native();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return std::string("velix-") + hex;
}

std::string encodeInstanceRequest(const std::vector<std::string>& files) {
    std::string request(RequestHeader);
    for (const std::string& file : files) {
        request += file;
        request += '\0';
    }
    return request;
}

std::optional<std::vector<std::string>> decodeInstanceRequest(std::string_view bytes) {
    if (bytes.substr(0, RequestHeader.size()) != RequestHeader)
        return std::nullopt;
    bytes.remove_prefix(RequestHeader.size());
    std::vector<std::string> files;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        if (end == std::string_view::npos || end == 0)
            return std::nullopt;
        files.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return files;
}

struct InstanceServer::Connection {
    int fd;
    std::string received;
    QSocketNotifier* notifier = nullptr;
};

InstanceServer::InstanceServer(int lockFd, int listenFd, std::string socketPath)
    : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)),
      notifiers_(std::make_unique<QObject>()) {}

InstanceServer::~InstanceServer() {
    stop();
    ::close(lockFd_);
}

void InstanceServer::listen(RequestHandler onRequest) {
    onRequest_ = std::move(onRequest);
    listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, notifiers_.get());
    QObject::connect(listenNotifier_, &QSocketNotifier::activated, listenNotifier_,
                     [this] { acceptConnections(); });
    // Starts that came while the program was starting wait in the backlog.
    acceptConnections();
}

void InstanceServer::stop() {
    if (listenFd_ < 0)
        return;
    delete listenNotifier_;
    listenNotifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(socketPath_.c_str());
    // Requests not yet taken get no answer: their starts try again and, once
    // this program has ended, become the program themselves.
    while (!connections_.empty())
        close(*connections_.back());
    // Not inside a notifier's signal here: they all go now, while the
    // application object still exists.
    notifiers_ = std::make_unique<QObject>();
}

void InstanceServer::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none waiting
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, notifiers_.get());
        Connection* raw = connection.get();
        QObject::connect(connection->notifier, &QSocketNotifier::activated, connection->notifier,
                         [this, raw] { readFrom(*raw); });
        connections_.push_back(std::move(connection));
        readFrom(*raw);
    }
}

void InstanceServer::readFrom(Connection& connection) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(connection.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later
        if (n > 0) {
            connection.received.append(buffer, static_cast<std::size_t>(n));
            if (connection.received.size() <= MaxRequestBytes)
                continue;
        }
        // The end of the request (or a read that failed, or too much).
        std::optional<std::vector<std::string>> files;
        if (n == 0)
            files = decodeInstanceRequest(connection.received);
        if (files)
            (void)::send(connection.fd, &TakenAnswer, 1, MSG_NOSIGNAL);
        close(connection);
        if (files && onRequest_)
            onRequest_(std::move(*files));
        return;
    }
}

void InstanceServer::close(Connection& connection) {
    // Called from the notifier's own signal: it goes once that has returned.
    connection.notifier->setEnabled(false);
    connection.notifier->deleteLater();
    ::close(connection.fd);
    std::erase_if(connections_, [&](const auto& each) { return each.get() == &connection; });
}

core::Result<InstanceClaim> claimInstance(const std::string& settingsPath,
                                          const std::vector<std::string>& files) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/')
        return InstanceClaim{};
    const std::string base = (fs::path(runtime) / instanceName(settingsPath)).native();
    const std::string lockPath = base + ".lock";
    const std::string socketPath = base + ".socket";
    sockaddr_un unused{};
    if (!socketAddress(socketPath, unused))
        return InstanceClaim{};

    const std::string request = encodeInstanceRequest(files);
    const auto deadline = Clock::now() + ReachTimeout;
    for (;;) {
        const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0)
            return InstanceClaim{}; // no lock to be had here: on its own
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            const int listenFd = listenAt(socketPath);
            if (listenFd < 0) {
                ::close(lockFd);
                return InstanceClaim{};
            }
            InstanceClaim claim;
            claim.server = std::make_unique<InstanceServer>(lockFd, listenFd, socketPath);
            return claim;
        }
        ::close(lockFd);
        switch (handOver(socketPath, request)) {
        case HandOver::Taken:
        case HandOver::Waiting: {
            InstanceClaim claim;
            claim.handedOver = true;
            return claim;
        }
        case HandOver::NotListening:
        case HandOver::Dropped:
            break;
        }
        if (Clock::now() >= deadline)
            return core::Failure{std::string(core::text::InstanceNotAnswering)};
        std::this_thread::sleep_for(RetryPause);
    }
}

} // namespace velix::desktop
