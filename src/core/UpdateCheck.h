#pragma once
// The version file of the update check and the notice it leads to. Pure: bytes
// in, values out.
#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velix::core {

// The longest build-number token read; longer runs are cut there and the rest
// of the line is skipped.
inline constexpr std::size_t MaxBuildTokenChars = 255;

struct VersionFile {
    std::int32_t build = 0;  // 0 when the file holds no token at all
    std::string versionText; // the line after the build number's line, unchanged
};

// Optional sign and decimal digits, within the signed 32-bit range.
std::optional<std::int32_t> parseBuildNumber(std::string_view token);

// Line 1: bytes 0..32 are skipped (line ends included); the build number is
// the following run of bytes above 32, at most 255 of them; the rest of its
// line is skipped. Line 2, the version text, runs from the start of the next
// line to its end (CR LF, LF or CR) or the end of the file. An empty or blank
// file gives build 0 and an empty text; a token that is not a decimal 32-bit
// integer is a failure (UpdateInvalidNumberReason).
Result<VersionFile> parseVersionFile(std::string_view bytes);

struct UpdateNotice {
    std::string labelCaption; // the about box's link label
    std::string balloonTitle;
    std::string balloonText;
};

// The notice for a build above programBuild; nothing otherwise.
std::optional<UpdateNotice> updateNotice(const VersionFile& file, std::int32_t programBuild,
                                         std::string_view webSiteHost);

} // namespace velix::core
