#pragma once
// One running program per settings file. A start takes a lock in the user's
// runtime folder ($XDG_RUNTIME_DIR) and listens on a local socket beside it,
// both named after the canonical path of its velix.ini. A later start with the
// same settings file finds the lock taken, sends its command line (the files
// to open) over the socket, waits for the running program to take it and
// ends. A start with another settings file (another portable folder, another
// XDG_CONFIG_HOME) uses other names and runs on its own.
//
// The lock is an flock on a file that is never removed: the system lets go of
// it when its holder ends, however it ends, so a killed program blocks no
// later start, and of two starts at the same moment exactly one gets it. The
// socket is made anew by each holder of the lock.
//
// Both stay open for the program's whole life and cost nothing while idle:
// the listening socket wakes the program only when a start connects.
#include "core/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QSocketNotifier;

namespace velix::desktop {

// "velix-" and 16 hexadecimal digits of a hash of the settings file's path,
// made canonical as far as it exists (a first start has no file yet): the
// name of the lock ("<name>.lock") and of the socket ("<name>.socket").
std::string instanceName(const std::string& settingsPath);

// What a later start sends: a first line naming the request, then each file
// followed by a NUL byte. The running program answers with one byte when it
// has taken the request.
std::string encodeInstanceRequest(const std::vector<std::string>& files);
// The files of a request; nullopt for bytes that are not one.
std::optional<std::vector<std::string>> decodeInstanceRequest(std::string_view bytes);

// The running program's side: holds the lock and listens.
class InstanceServer {
  public:
    using RequestHandler = std::function<void(std::vector<std::string> files)>;

    InstanceServer(int lockFd, int listenFd, std::string socketPath);
    // Stops listening, removes the socket and lets go of the lock.
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Once the application object exists: each request of a later start, also
    // those that came while the program was starting, reaches onRequest on
    // the GUI thread, after the start has been answered.
    void listen(RequestHandler onRequest);
    // At the program's end: no more requests are taken (a start that comes
    // now waits for the lock). The lock stays held until destruction, so
    // that a new program starts only once this one has stored its state.
    void stop();

  private:
    struct Connection;
    void acceptConnections();
    void readFrom(Connection& connection);
    void close(Connection& connection);

    int lockFd_;
    int listenFd_;
    std::string socketPath_;
    RequestHandler onRequest_;
    // The parent of every notifier, so that those of closed connections,
    // deleted later, go with the server at the latest.
    std::unique_ptr<QObject> notifiers_;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

// What a start is, once it has looked for a running program with its
// settings file.
struct InstanceClaim {
    // The running program took the command line: this start ends (exit 0).
    bool handedOver = false;
    // Otherwise, when set, this start is the program for its settings file.
    // Null where there is no runtime folder to hold the lock and the socket:
    // the start then runs on its own.
    std::unique_ptr<InstanceServer> server;
};

// Takes the lock for settingsPath, or hands files to the program that holds
// it. A program that holds the lock but takes no request for several seconds
// (it may be ending) is a failure, said in one Russian line.
core::Result<InstanceClaim> claimInstance(const std::string& settingsPath,
                                          const std::vector<std::string>& files);

} // namespace velix::desktop
