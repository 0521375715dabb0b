/*
 * Parses the update check's version file and builds the notice it leads to. parseVersionFile skips
 * leading blanks, reads one build token, checks it with parseBuildNumber, and takes the following
 * line unchanged as the version text. updateNotice compares that build with the running program's
 * build and fills the caption and balloon strings only for a newer one. Nothing is shared between
 * calls.
 */
#include "core/UpdateCheck.h"

#include "core/Messages.h"

#include <limits>

namespace velix::core {

namespace {

bool isBlank(char c) {
    // Bytes 0 to 32 count as blank, line ends and control characters included; the cast keeps
    // bytes above 127 from comparing as negative.
    return static_cast<unsigned char>(c) <= 32;
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The position after the line end that follows pos (or the end of bytes).
std::size_t nextLine(std::string_view bytes, std::size_t pos) {
    while (pos < bytes.size() && !isLineEnd(bytes[pos]))
        ++pos;
    if (pos == bytes.size())
        return pos;
    // CR LF is taken as one line end, so the next line starts after both bytes; a lone CR or LF is
    // one end too.
    if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

} // namespace

std::optional<std::int32_t> parseBuildNumber(std::string_view token) {
    bool negative = false;
    std::size_t pos = 0;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        pos = 1;
    }
    if (pos == token.size())
        return std::nullopt;
    // Accumulated as a negative number, which also holds the 32-bit minimum.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; pos < token.size(); ++pos) {
        const char c = token[pos];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Because the range is checked after each digit, the 64-bit value cannot overflow however
        // many digits the token has.
        value = value * 10 - (c - '0');
        if (value < lowest)
            return std::nullopt;
    }
    if (!negative) {
        // "+2147483648" passes the minimum check as -2147483648, becomes 2147483648 here and is
        // rejected.
        value = -value;
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

Result<VersionFile> parseVersionFile(std::string_view bytes) {
    VersionFile file;
    std::size_t pos = 0;
    while (pos < bytes.size() && isBlank(bytes[pos]))
        ++pos;
    const std::size_t tokenStart = pos;
    while (pos < bytes.size() && !isBlank(bytes[pos]) && pos - tokenStart < MaxBuildTokenChars)
        ++pos;
    const std::string_view token = bytes.substr(tokenStart, pos - tokenStart);
    if (!token.empty()) {
        const std::optional<std::int32_t> build = parseBuildNumber(token);
        if (!build)
            return Failure{std::string(text::UpdateInvalidNumberReason)};
        file.build = *build;
    }
    // A blank or empty file leaves pos at the end, so the text is empty; a token cut at
    // MaxBuildTokenChars has the rest of its line skipped here.
    const std::size_t textStart = nextLine(bytes, pos);
    std::size_t textEnd = textStart;
    while (textEnd < bytes.size() && !isLineEnd(bytes[textEnd]))
        ++textEnd;
    file.versionText.assign(bytes.substr(textStart, textEnd - textStart));
    return file;
}

std::optional<UpdateNotice> updateNotice(const VersionFile& file, std::int32_t programBuild,
                                         std::string_view webSiteHost) {
    // An equal build gives no notice: file build 120 with program build 120 returns nothing.
    if (file.build <= programBuild)
        return std::nullopt;
    UpdateNotice notice;
    notice.labelCaption.append(text::UpdateNoticeCaption).append(file.versionText);
    notice.balloonTitle.assign(text::UpdateBalloonTitle);
    notice.balloonText.append(text::UpdateBalloonTextStart)
        .append(file.versionText)
        .append(text::UpdateBalloonTextMiddle)
        .append(webSiteHost);
    return notice;
}

} // namespace velix::core
