#pragma once
// The editor's grid: a table over DictGridModel with the row numbers in the
// fixed column (the vertical header) and the titles in the fixed row.
// - The cell editor is always open on the current cell and hands every change
//   to the model at once, so the rows are always what the user sees.
// - Tab and Enter move to the next cell, row by row; Shift+Tab back.
// - Moving down from the last row (Down, or Tab/Enter from the last cell)
//   appends an empty row.
// - Escape gives the cell back the text it had when its editor opened; with
//   nothing typed to take back, it goes on to the window.
// - A mouse drag from one cell to others selects the range between them.
// - Editing stops when the window closes (stopEditing) and starts again when
//   the grid is shown: no cell editor is opened for a window on its way out.
#include "dict/DictGridModel.h"

#include <QPersistentModelIndex>
#include <QTableView>

#include <string>
#include <vector>

namespace velix::dict {

class DictGridView : public QTableView {
    Q_OBJECT
  public:
    static constexpr int RowNumberWidthPx = 30;
    static constexpr int ColumnWidthPx = 200;
    static constexpr int MinimumColumnWidthPx = 30;
    static constexpr int DefaultRowHeightPx = 24;

    explicit DictGridView(QWidget* parent = nullptr);

    DictGridModel* gridModel() const { return model_; }

    // The current data row and column, -1 when there is none.
    int currentRow() const;
    int currentColumn() const;
    // The rows that hold a selected cell (rows picked by their numbers, or
    // a range of cells), top first; the current row when nothing is selected.
    std::vector<int> selectedRowNumbers() const;
    // Makes the cell current (clamped into the grid), selects it and opens
    // its editor. With no rows there is no current cell.
    void setCurrentCell(int row, int column);
    // Opens the editor on the current cell when none is open.
    void ensureEditorOpen();
    // The editor's text goes into its cell now (it normally does so at every
    // change; this covers a change that has not reached the model yet).
    void commitEditor();
    // The open cell editor, or nullptr.
    QWidget* cellEditor() const;
    // Commits and closes the cell editor and opens none until the grid is
    // shown again; the window calls it when it closes or is destroyed.
    void stopEditing();

    using QTableView::edit;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void updateGeometries() override;

  private:
    void updateRowNumberWidth();

    DictGridModel* model_;
    bool editing_ = true;
    bool takingFocusBack_ = false;
    // What the cell held when its editor opened, for Escape.
    // The index follows its row when rows are inserted or removed above it.
    struct EditStart {
        QPersistentModelIndex index;
        std::string bytes;
    } editStart_;
};

} // namespace velix::dict
