#include "platform/WebSite.h"

#include "core/AsciiText.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <filesystem>

namespace velix::platform {

namespace {
constexpr std::string_view HelpPageInShare = "share/velix/help/index.html";
} // namespace

WebSite::WebSite() : host_(core::DefaultWebSiteHost) {}

bool isRealWebSiteHost(std::string_view host) {
    std::string_view name = host.substr(0, host.find(':'));
    while (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    constexpr std::string_view Reserved = ".invalid";
    return !name.empty() && !core::sameAsciiText(name, Reserved.substr(1)) &&
           !(name.size() > Reserved.size() && core::endsWithAsciiText(name, Reserved));
}

std::string WebSite::url(std::string_view path) const {
    std::string url = "http://" + host_;
    url += path;
    return url;
}

std::string helpPagePath(int build) {
    return "/velix" + std::to_string(build).substr(0, 2) + "help.html";
}

std::string localHelpPage(const std::string& programDir) {
    const std::filesystem::path dir(programDir);
    for (const std::filesystem::path& page :
         {dir.parent_path() / HelpPageInShare, dir / HelpPageInShare}) {
        if (core::regularFileExists(page.native()))
            return page.native();
    }
    return {};
}

void WebSite::openHelpPage() const {
    if (isReal()) {
        platform::openUrl(url(helpPagePath(core::ProgramBuild)));
        return;
    }
    const std::string page =
        localHelpPage(platform::fileSystemName(QCoreApplication::applicationDirPath()));
    if (page.empty()) {
        platform::showMessage(nullptr, core::text::HelpPageMissing, platform::BoxKind::Error);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(page)));
    platform::openUrl(platform::toBytes(url.toString(QUrl::FullyEncoded)));
}

} // namespace velix::platform
