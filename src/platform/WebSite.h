#pragma once
#include <string>

namespace velix {

// The web site host every address of the program is built on. It is the build
// setting; tests point it at a loopback server.
const std::string& WebSiteHost();
void setWebSiteHostForTesting(std::string host);

// "http://" + host + path.
std::string webSiteUrl(const std::string& path);

// "/velix" + the first two digits of the build number + "help.html".
std::string helpPagePath(int build);

// Opens the program's help page in the web browser: what the tray's "Онлайн
// помощь" and the editor's "Помощь" both open.
void openHelpPage();

} // namespace velix
