#include "core/CellText.h"

#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <utility>

namespace velix::core {

CellText::CellText(std::size_t maxChars, SourceText source)
    : maxChars_(maxChars), source_(source),
      maxBytes_(maxChars > SIZE_MAX / 4 ? SIZE_MAX : maxChars * 4) {}

void CellText::append(std::string_view piece) {
    if (source_ == SourceText::Utf8 || overflow_) {
        appendUtf8Bytes(piece);
        return;
    }
    // Each byte gives at least one byte of UTF-8: as many bytes as there is
    // room for fill it.
    const std::string_view fits = piece.substr(0, maxBytes_ - text_.size());
    std::string utf8;
    switch (source_) {
    case SourceText::Utf8StrayBytes:
        utf8 = toValidUtf8(fits);
        break;
    case SourceText::Windows1251:
        appendOneByteText(utf8, fits, SourceEncoding::Windows1251);
        break;
    case SourceText::Koi8r:
        appendOneByteText(utf8, fits, SourceEncoding::Koi8r);
        break;
    case SourceText::Latin1:
    case SourceText::Utf8:
        appendOneByteText(utf8, fits, SourceEncoding::Latin1);
        break;
    }
    appendUtf8Bytes(utf8);
    if (fits.size() < piece.size())
        overflow_ = true;
}

void CellText::appendCodePoint(std::uint32_t codePoint) {
    std::string bytes;
    appendUtf8(bytes, codePoint);
    appendUtf8Bytes(bytes);
}

void CellText::appendUtf8Bytes(std::string_view bytes) {
    if (overflow_)
        return;
    const std::size_t room = maxBytes_ - text_.size();
    if (bytes.size() > room) {
        text_.append(bytes.substr(0, room));
        overflow_ = true;
        return;
    }
    text_.append(bytes);
}

std::string CellText::take(bool* cut) {
    // maxBytes_ bytes always hold at least maxChars_ characters, so a cell
    // that overflowed has more than that and is cut; one of no more bytes
    // than maxChars_ has no more characters either.
    const std::size_t kept =
        text_.size() <= maxChars_ ? text_.size() : utf8PrefixBytes(text_, maxChars_);
    if (cut != nullptr)
        *cut = overflow_ || kept < text_.size();
    text_.resize(kept);
    std::string out = std::move(text_);
    clear();
    return out;
}

void CellText::clear() {
    text_.clear();
    overflow_ = false;
}

} // namespace velix::core
