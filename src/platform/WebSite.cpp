#include "platform/WebSite.h"

#include "core/Version.h"
#include "platform/Dialogs.h"

namespace velix {

namespace {
std::string& hostSlot() {
    static std::string host = DefaultWebSiteHost;
    return host;
}
} // namespace

const std::string& WebSiteHost() {
    return hostSlot();
}

void setWebSiteHostForTesting(std::string host) {
    hostSlot() = std::move(host);
}

std::string webSiteUrl(const std::string& path) {
    return "http://" + WebSiteHost() + path;
}

std::string helpPagePath(int build) {
    return "/velix" + std::to_string(build).substr(0, 2) + "help.html";
}

void openHelpPage() {
    platform::openUrl(webSiteUrl(helpPagePath(ProgramBuild)));
}

} // namespace velix
