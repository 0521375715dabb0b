#include "core/ImportOptions.h"

namespace velix::core {

std::string_view encodingName(SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Utf8:
        return "UTF-8";
    case SourceEncoding::Windows1251:
        return "Windows-1251";
    case SourceEncoding::Koi8r:
        return "KOI8-R";
    case SourceEncoding::Utf16:
        return "UTF-16";
    case SourceEncoding::Latin1:
        return "Latin-1";
    case SourceEncoding::Utf32:
        return "UTF-32";
    }
    return {};
}

} // namespace velix::core
