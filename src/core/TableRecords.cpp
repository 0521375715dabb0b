/*
 * Cuts a table's text into cells for RecordReader::next: takeQuoted reads a cell's quoted part,
 * plainRun reads the text after it up to endsCell, and takeLine skips a whole line. noQuoteFrom_
 * stays set across calls, so text with no quote left is never searched twice. appendUnquoted later
 * turns a quoted part into cell text.
 */
#include "core/TableRecords.h"

#include <algorithm>

namespace velix::core {

std::string_view RecordReader::takeLine() {
    const std::size_t end = lineEnd(text_, pos_);
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = pastLineBreak(text_, end);
    return line;
}

bool RecordReader::endsCell(std::size_t pos) const {
    return pos >= text_.size() || text_[pos] == separator_ || text_[pos] == '\r' ||
           text_[pos] == '\n';
}

bool RecordReader::takeQuoted(std::string_view& inside) {
    openToTheEnd_ = false;
    std::size_t at = pos_ + 1;
    while (true) {
        // Once a search finds no quote from some position, later cells past it skip the search, so
        // a line of many unclosed quotes costs one scan.
        const std::size_t quote = at >= noQuoteFrom_ ? std::string_view::npos : text_.find('"', at);
        if (quote == std::string_view::npos) {
            // No later cell needs to look again.
            noQuoteFrom_ = std::min(noQuoteFrom_, at);
            openToTheEnd_ = true;
            return false;
        }
        if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
            at = quote + 2;
            continue;
        }
        // With tab, a closing quote followed by other text leaves pos_ unchanged, so the caller
        // reads the cell as it stands.
        if (separator_ == '\t' && !endsCell(quote + 1))
            return false;
        inside = text_.substr(pos_ + 1, quote - pos_ - 1);
        pos_ = quote + 1;
        return true;
    }
}

std::string_view RecordReader::plainRun() {
    std::size_t stop = pos_;
    while (!endsCell(stop))
        ++stop;
    const std::string_view run = text_.substr(pos_, stop - pos_);
    pos_ = stop;
    return run;
}

void appendUnquoted(std::string_view quoted, CellText& out) {
    std::size_t pos = 0;
    while (pos < quoted.size() && !out.full()) {
        const std::size_t stop = quoted.find_first_of("\"\r\n", pos);
        if (stop == std::string_view::npos) {
            out.append(quoted.substr(pos));
            return;
        }
        out.append(quoted.substr(pos, stop - pos));
        if (quoted[stop] == '"') {
            out.append('"'); // the first of a doubled quote
            // Skips the doubled quote's second quote: in text from takeQuoted every quote is
            // doubled, because a lone one would have closed the cell.
            pos = stop + 2;
            continue;
        }
        out.append(' ');
        // CR LF becomes one space, not two.
        pos = pastLineBreak(quoted, stop);
    }
}

} // namespace velix::core
