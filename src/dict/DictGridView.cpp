#include "dict/DictGridView.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>

namespace velix::dict {

namespace {

// The cell editor. It lets the window's own shortcuts through (Ctrl+D would
// otherwise delete a character here instead of deleting the row), and it
// holds texts of any length: a line edit cuts at 32767 characters by default,
// which would shorten a long cell the moment its editor opened.
class CellEditor : public QLineEdit {
  public:
    explicit CellEditor(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        setMaxLength(std::numeric_limits<int>::max());
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && isWindowShortcut(event)) {
            event->ignore();
            return true;
        }
        return QLineEdit::event(event);
    }

  private:
    bool isWindowShortcut(QEvent* event) const {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        const auto actions = window()->findChildren<QAction*>();
        return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
            return action->isEnabled() && action->shortcuts().contains(pressed);
        });
    }
};

class CellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* editor = new CellEditor(parent);
        // Every change reaches the model at once, so a command (Save, Insert,
        // ...) always works on what the user sees.
        auto* self = const_cast<CellDelegate*>(this);
        connect(editor, &QLineEdit::textEdited, self,
                [self, editor] { Q_EMIT self->commitData(editor); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // Setting the same text again would move the text cursor to the end.
        if (line->text() != text)
            line->setText(text);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // With nothing typed to take back, Escape is the window's: the
            // cell lets it through (a line edit does not take it).
            if (auto* line = qobject_cast<QLineEdit*>(object);
                key == Qt::Key_Escape && line != nullptr && !line->isModified())
                return false;
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = static_cast<QWidget*>(object);
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

DictGridView::DictGridView(QWidget* parent) : QTableView(parent), model_(new DictGridModel(this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(this));

    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* titles = horizontalHeader();
    titles->setMinimumSectionSize(MinimumColumnWidthPx);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->resizeSection(DictGridModel::WordColumn, ColumnWidthPx);
    titles->resizeSection(DictGridModel::TranslationColumn, ColumnWidthPx);
    titles->setHighlightSections(false);

    QHeaderView* numbers = verticalHeader();
    numbers->setSectionResizeMode(QHeaderView::Interactive);
    numbers->setMinimumSectionSize(8);
    numbers->setDefaultSectionSize(DefaultRowHeightPx);
    numbers->setDefaultAlignment(Qt::AlignCenter);
    numbers->setHighlightSections(false);

    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { updateRowNumberWidth(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { updateRowNumberWidth(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateRowNumberWidth(); });
    updateRowNumberWidth();
}

int DictGridView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DictGridView::currentColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

std::vector<int> DictGridView::selectedRowNumbers() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() && currentRow() >= 0)
        rows.push_back(currentRow());
    return rows;
}

void DictGridView::setCurrentCell(int row, int column) {
    const int rows = model_->rowCount();
    if (rows == 0) {
        setCurrentIndex({});
        return;
    }
    row = std::clamp(row, 0, rows - 1);
    column = std::clamp(column, 0, DictGridModel::ColumnCount - 1);
    const QModelIndex target = model_->index(row, column);
    // The target alone is selected, whatever modifier keys are held: the
    // view's own selection rule would read the Ctrl of a shortcut (Ctrl+I,
    // Ctrl+O) as "toggle" and leave another cell highlighted.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
    ensureEditorOpen();
}

void DictGridView::ensureEditorOpen() {
    const QModelIndex current = currentIndex();
    if (editing_ && current.isValid() && cellEditor() == nullptr)
        edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}

void DictGridView::commitEditor() {
    if (QWidget* editor = cellEditor())
        commitData(editor);
}

QWidget* DictGridView::cellEditor() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

void DictGridView::stopEditing() {
    editing_ = false;
    if (QWidget* editor = cellEditor()) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QModelIndex DictGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    const int row = current.row();
    const int column = current.column();
    const int lastRow = model_->rowCount() - 1;
    const int lastColumn = DictGridModel::ColumnCount - 1;
    switch (cursorAction) {
    case MoveDown:
        if (row == lastRow) {
            model_->appendEmptyRow();
            return model_->index(row + 1, column);
        }
        break;
    case MoveNext:
        if (column < lastColumn)
            return model_->index(row, column + 1);
        // From the last cell on to the next row: a new one after the last.
        if (row == lastRow)
            model_->appendEmptyRow();
        return model_->index(row + 1, 0);
    case MovePrevious:
        if (column > 0)
            return model_->index(row, column - 1);
        return row > 0 ? model_->index(row - 1, lastColumn) : current;
    default:
        break;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

bool DictGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!editing_)
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    // True only when an editor has just opened on index (an open one makes
    // the base return false).
    if (opened && indexWidget(index) != nullptr)
        editStart_ = {index, model_->cell(index.row(), index.column())};
    return opened;
}

void DictGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::RevertModelCache && editStart_.index.isValid())
        model_->setCell(editStart_.index.row(), editStart_.index.column(), editStart_.bytes);
    QTableView::closeEditor(editor, hint);
    // The editor is always shown on the current cell: after Escape or a
    // commit it opens again at once.
    ensureEditorOpen();
}

void DictGridView::mouseMoveEvent(QMouseEvent* event) {
    // The editor opens on the pressed cell, and while it is open the base
    // view ignores the drag. Once the pointer leaves the cell being edited
    // (the pressed one, until the cursor follows the drag) it is a range
    // selection: the edit ends here (its text is in the model already) and
    // the base extends the selection and moves the cursor, which opens the
    // editor on the new cell.
    if ((event->buttons() & Qt::LeftButton) && state() == EditingState) {
        const QModelIndex over = indexAt(event->position().toPoint());
        if (over.isValid() && over != currentIndex()) {
            commitEditor();
            setState(NoState);
        }
    }
    QTableView::mouseMoveEvent(event);
}

void DictGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (takingFocusBack_)
        return;
    // Focusing the grid means focusing its cell editor.
    ensureEditorOpen();
    if (QWidget* editor = cellEditor())
        editor->setFocus();
}

void DictGridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    editing_ = true;
    ensureEditorOpen();
}

bool DictGridView::focusNextPrevChild(bool next) {
    // A focused cell editor that is hidden (its row removed, its edit ended)
    // hands the focus on through here. The base view would turn that into a
    // Tab press, and a Tab from the last cell appends a row: the focus stays
    // with the grid instead, which opens the editor on the current cell.
    const QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused != this && isAncestorOf(focused) && !focused->isVisible()) {
        // Only the focus moves here: the editor's row may be on its way out,
        // and whoever hid the editor opens the next one.
        takingFocusBack_ = true;
        setFocus(Qt::OtherFocusReason);
        takingFocusBack_ = false;
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void DictGridView::updateGeometries() {
    QTableView::updateGeometries();
    // The translation is 200 pixels wide where the window has room for it;
    // when wider row numbers leave less, it takes the rest, so that both
    // columns stay in view without sideways scrolling.
    const int rest = std::min(
        ColumnWidthPx, std::max(MinimumColumnWidthPx,
                                viewport()->width() - columnWidth(DictGridModel::WordColumn)));
    if (columnWidth(DictGridModel::TranslationColumn) != rest)
        horizontalHeader()->resizeSection(DictGridModel::TranslationColumn, rest);
}

void DictGridView::updateRowNumberWidth() {
    // The column stays 30 pixels wide while the highest row number fits in
    // it beside the header's margins; a longer dictionary gets a wider column
    // rather than cut-off numbers.
    QHeaderView* numbers = verticalHeader();
    const QFontMetrics metrics(numbers->font());
    const int marginsPx =
        2 * numbers->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, numbers);
    const int neededPx = metrics.horizontalAdvance(QString::number(model_->rowCount())) + marginsPx;
    const int widthPx = std::max(RowNumberWidthPx, neededPx);
    if (numbers->width() == widthPx && numbers->minimumWidth() == widthPx)
        return;
    numbers->setFixedWidth(widthPx);
    // The cells move over now, not at the next resize: the wider numbers
    // would otherwise cover the edge of the first column.
    updateGeometries();
}

} // namespace velix::dict
