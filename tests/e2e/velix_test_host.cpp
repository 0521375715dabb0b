// The real program, with the web site host taken from VELIX_TEST_WEB_HOST
// (host:port) instead of the one fixed at build time: end-to-end tests point
// the update check at a server of their own on 127.0.0.1.
#include "app/App.h"
#include "platform/WebSite.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* host = std::getenv("VELIX_TEST_WEB_HOST"); host && *host)
        return velix::app::run(argc, argv, velix::platform::WebSite(host));
    return velix::app::run(argc, argv);
}
