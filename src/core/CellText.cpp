#include "core/CellText.h"

#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <utility>

namespace velix::interchange {

CellText::CellText(std::size_t maxChars)
    : maxChars_(maxChars), maxBytes_(maxChars > SIZE_MAX / 4 ? SIZE_MAX : maxChars * 4) {}

void CellText::append(std::string_view piece) {
    if (overflow_)
        return;
    const std::size_t room = maxBytes_ - text_.size();
    if (piece.size() > room) {
        text_.append(piece.substr(0, room));
        overflow_ = true;
        return;
    }
    text_.append(piece);
}

void CellText::appendCodePoint(std::uint32_t codePoint) {
    std::string bytes;
    appendUtf8(bytes, codePoint);
    append(bytes);
}

std::string CellText::take(bool* cut) {
    // maxBytes_ bytes always hold at least maxChars_ characters, so a cell
    // that overflowed has more than that and is cut.
    const std::size_t kept =
        maxChars_ == Unlimited ? text_.size() : dict::utf8PrefixBytes(text_, maxChars_);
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

} // namespace velix::interchange
