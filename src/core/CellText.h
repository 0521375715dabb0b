#pragma once
// The text of one cell as a reader gathers it, piece by piece: at most a
// limit of characters is kept (CellMaxChars for the cells of a row), and of
// the rest only the fact that there was more. A cell of hundreds of
// megabytes so costs a few kilobytes, and a reader can stop decoding it as
// soon as it is full. Pieces of a text in a one-byte code page (or of UTF-8
// with stray bytes) are decoded as they come, so that of such a text only
// what is kept is ever decoded. A piece never splits a character: the
// readers cut text only at ASCII bytes.
#include "core/Interchange.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velix::core {

// What the pieces appended to a cell are.
enum class SourceText {
    Utf8,           // valid UTF-8, taken as it is
    Utf8StrayBytes, // UTF-8 with stray bytes, each of which becomes U+FFFD
    Windows1251,    // one-byte code pages, decoded to UTF-8
    Koi8r,
    Latin1,
};

class CellText {
  public:
    // No limit: for text that is whole by nature (a cell's HTML before it
    // becomes plain text).
    static constexpr std::size_t Unlimited = SIZE_MAX;

    explicit CellText(std::size_t maxChars = CellMaxChars, SourceText source = SourceText::Utf8);

    void append(std::string_view piece);
    void append(char c) { append(std::string_view(&c, 1)); }
    // Appends the code point as UTF-8, whatever the source.
    void appendCodePoint(std::uint32_t codePoint);

    // Nothing appended since the last take or clear.
    bool empty() const { return text_.empty() && !overflow_; }
    // More came than can be kept: anything appended from now on is dropped,
    // and the cell will be cut.
    bool full() const { return overflow_; }

    // The text, cut at the limit (a character is a UTF-8 sequence, a stray
    // byte counting as one); cut tells whether anything was left out. The
    // cell is empty again afterwards.
    std::string take(bool* cut = nullptr);
    void clear();

  private:
    void appendUtf8Bytes(std::string_view bytes);

    std::size_t maxChars_;
    SourceText source_;
    std::size_t maxBytes_; // a character takes at most 4 bytes
    std::string text_;
    bool overflow_ = false;
};

} // namespace velix::core
