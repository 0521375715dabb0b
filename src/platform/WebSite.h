#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace velix::platform {

// Whether host names a site at all: a build that was not given the maker's
// host keeps the default under the reserved ".invalid" domain, which never
// resolves. Such a build shows no address and opens the help page installed
// with it.
bool isRealWebSiteHost(std::string_view host);

// "/velix" + the first two digits of the build number + "help.html".
std::string helpPagePath(int build);

// The help page installed with the program, share/velix/help/index.html: in
// an installed tree beside the program's bin folder, in the build tree (and
// a portable folder laid out like it) beside the program itself. Empty when
// neither exists.
std::string localHelpPage(const std::string& programDir);

// The maker's web site, on which every address of the program is built: the
// host fixed at build time, or another one (end-to-end tests use a server of
// their own on the loopback).
class WebSite {
  public:
    WebSite();
    explicit WebSite(std::string host) : host_(std::move(host)) {}

    const std::string& host() const { return host_; }
    bool isReal() const { return isRealWebSiteHost(host_); }
    // "http://" + host + path.
    std::string url(std::string_view path) const;

    // Opens the program's help page in the web browser: what the tray's
    // "Онлайн помощь" and the editor's "Помощь" both open. The page on the
    // site when it is real, else the local page; a local page that is
    // missing is said in a message box.
    void openHelpPage() const;

  private:
    std::string host_;
};

} // namespace velix::platform
