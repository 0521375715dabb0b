// The version file comes from the network: any bytes must parse without a
// crash, and what comes out must keep the documented shape.
#include "core/UpdateCheck.h"
#include "core/Version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = velix::core::parseVersionFile(bytes);
    if (read.ok()) {
        const std::string& text = read->versionText;
        // The text is one line taken from the input.
        if (text.find_first_of("\r\n") != std::string::npos || text.size() > size ||
            (!text.empty() && bytes.find(text) == std::string_view::npos))
            std::abort();
        const auto notice = velix::core::updateNotice(*read, velix::core::ProgramBuild, "host");
        if (notice.has_value() != (read->build > velix::core::ProgramBuild))
            std::abort();
    }
    return 0;
}
