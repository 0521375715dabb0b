#pragma once
#include <string>
#include <string_view>

namespace velix::platform {

// The web site host every address of the program is built on. It is the build
// setting; tests point it at a loopback server.
const std::string& WebSiteHost();
void setWebSiteHostForTesting(std::string host);

// Whether host names a site at all: a build that was not given the maker's
// host keeps the default under the reserved ".invalid" domain, which never
// resolves. Such a build shows no address and opens the help page installed
// with it.
bool isRealWebSiteHost(std::string_view host);

// "http://" + host + path.
std::string webSiteUrl(const std::string& path);

// "/velix" + the first two digits of the build number + "help.html".
std::string helpPagePath(int build);

// The help page installed with the program, share/velix/help/index.html: in
// an installed tree beside the program's bin folder, in the build tree (and
// a portable folder laid out like it) beside the program itself. Empty when
// neither exists.
std::string localHelpPage(const std::string& programDir);

// Opens the program's help page in the web browser: what the tray's "Онлайн
// помощь" and the editor's "Помощь" both open. The page on the maker's site
// when the build names a real host, else the local page; a local page that
// is missing is said in a message box.
void openHelpPage();

} // namespace velix::platform
