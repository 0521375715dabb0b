#pragma once
// The CSV/TSV reader's cut of a table's text into records and cells
// (RFC 4180 quoting, with tab's exception; TableFormat.h states the rules):
// each cell as it stands, not yet decoded, and the text inside a cell's
// quotes.
#include "core/CellText.h"
#include "core/TableLines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velix::core {

// One cell as it stands in the text, not yet decoded.
struct RawCell {
    // Between the opening and the closing quote, doubled quotes and line
    // breaks as written; empty when the cell is not quoted.
    std::string_view quoted;
    // After the closing quote (the whole cell when it is not quoted) up to
    // the separator or the end of the line.
    std::string_view plain;

    bool empty() const { return quoted.empty() && plain.empty(); }
};

// Splits the text into records, one at a time, handing over their cells one
// by one: a record of any number of cells needs no list of them.
class RecordReader {
  public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

    // The line as it stands, and past it.
    std::string_view takeLine();

    // Calls onCell(index, cell) for each cell of the next record, in order;
    // notClosed tells whether a cell opened a quote that is never closed
    // (it is then read as it stands).
    template <typename OnCell> void next(OnCell&& onCell, bool& notClosed) {
        notClosed = false;
        for (std::size_t index = 0;; ++index) {
            RawCell cell;
            if (pos_ < text_.size() && text_[pos_] == '"' && !takeQuoted(cell.quoted))
                notClosed = notClosed || openToTheEnd_;
            cell.plain = plainRun();
            onCell(index, cell);
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            pos_ = pastLineBreak(text_, pos_);
            return;
        }
    }

  private:
    bool endsCell(std::size_t pos) const;
    // From the opening quote to past the closing one (a lone quote). False,
    // the position unchanged, when the cell is to be read as it stands: its
    // quote is never closed, or, with tabs, the closing quote does not end
    // the cell (a quote is then part of the text: "Война и мир" Толстого).
    bool takeQuoted(std::string_view& inside);
    // Up to the separator or the end of the line.
    std::string_view plainRun();

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    // No quote stands at or after this position.
    std::size_t noQuoteFrom_ = SIZE_MAX;
    bool openToTheEnd_ = false;
};

// Appends the text inside a cell's quotes: a doubled quote is one quote, a
// line break (CR LF, LF or CR) one space. Stops once out is full.
void appendUnquoted(std::string_view quoted, CellText& out);

} // namespace velix::core
