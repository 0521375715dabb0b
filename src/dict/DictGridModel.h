#pragma once
// The editor's grid contents: the data rows, each a word and a translation
// held as the bytes of the file. The title row and the row-number column are
// the view's headers, not rows or columns of this model.
//
// A cell keeps its bytes until the user changes its text: a cell whose text
// comes back from the editor unchanged keeps them byte for byte (invalid UTF-8
// included); only a changed text is converted back to UTF-8, with any line
// break in it turned into a space.
//
// A cell longer than interchange::CellMaxChars characters (a file written
// elsewhere may hold one) is shown cut after that many, with an ellipsis,
// and cannot be edited: no cell editor lays out its whole text. It is saved
// as it is.
//
// There is always at least one row: a dictionary without entries, or a grid
// whose last row was removed, offers one empty row to type into (a grid of no
// rows has no cell to take the keys). An empty row is not written.
#include "core/DictFormat.h"

#include <QAbstractTableModel>

#include <string>
#include <utility>
#include <vector>

namespace velix::dict {

class DictGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int WordColumn = 0;
    static constexpr int TranslationColumn = 1;
    static constexpr int ColumnCount = 2;

    explicit DictGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<core::DictRow>& rows() const { return rows_; }
    // Replaces every row (an open, or New); no rows: one empty row.
    void setRows(std::vector<core::DictRow> rows);

    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string bytes);

    // An empty row at position row (0..rowCount()); the rows from there on
    // move down by one.
    void insertEmptyRow(int row);
    void appendEmptyRow() { insertEmptyRow(rowCount()); }
    // Removes the row; the rows below move up by one. Out of range: nothing.
    void removeRowAt(int row) { takeRows({row}); }

    // Rows taken out of the grid, each with the number it had, top first.
    using RemovedRows = std::vector<std::pair<int, core::DictRow>>;
    // Removes the rows (in any order; repeats and rows out of range are
    // ignored) and gives them back. Removing every row leaves one empty row.
    RemovedRows takeRows(std::vector<int> rows);
    // Puts rows that takeRows gave back at their numbers again.
    void putRowsBack(const RemovedRows& rows);

  private:
    std::vector<core::DictRow> rows_;
};

} // namespace velix::dict
