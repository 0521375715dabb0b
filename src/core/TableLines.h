#pragma once
// Lines of a table's text, as every part of the table reader takes them: a
// line ends at CR LF, LF or a lone CR.
#include <cstddef>
#include <string_view>

namespace velix::core {

// Where the line that starts at pos ends (at its CR or LF, or the end).
inline std::size_t lineEnd(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// Past the line break at pos (CR LF, LF or CR), if there is one.
inline std::size_t pastLineBreak(std::string_view text, std::size_t pos) {
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return pos;
}

} // namespace velix::core
