#include "dict/PreviewLinesModel.h"

#include "core/Messages.h"
#include "platform/Text.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <utility>

namespace velix::dict {

using platform::fromBytes;

PreviewLinesModel::PreviewLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

int PreviewLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.lines.size());
}

int PreviewLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.columns);
}

bool PreviewLinesModel::isChosen(int column) const {
    const auto at = static_cast<std::size_t>(column);
    return at == wordColumn_ || at == translationColumn_;
}

QVariant PreviewLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const core::PreviewLine& line = lines_.lines[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column < line.cells.size() ? fromBytes(line.cells[column]) : QString();
    case Qt::ForegroundRole:
        // What the grid will not get is greyed out: skipped lines, and the
        // columns that are neither word nor translation.
        if (line.skipped || !isChosen(index.column()))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole:
        if (line.skipped)
            return fromBytes(core::text::importLineSkipped(core::skipReasonText(*line.skipped)));
        return {};
    default:
        return {};
    }
}

QVariant PreviewLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 || section >= rowCount())
            return {};
        return QString::number(lines_.lines[static_cast<std::size_t>(section)].lineNumber);
    }
    if (section < 0 || section >= columnCount())
        return {};
    const auto column = static_cast<std::size_t>(section);
    if (role == Qt::FontRole && isChosen(section)) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    const std::string name =
        column < lines_.columnTitles.size() ? lines_.columnTitles[column] : std::string();
    if (column == wordColumn_ || column == translationColumn_) {
        // "Слово: Front", or "Слово" for a column without a name.
        std::string title;
        if (column == wordColumn_)
            title = core::text::EditorWordTitle;
        if (column == translationColumn_)
            title += title.empty() ? core::text::EditorTranslationTitle
                                   : " / " + std::string(core::text::EditorTranslationTitle);
        if (!name.empty() && name != title)
            title += ": " + name;
        return fromBytes(title);
    }
    return fromBytes(name.empty() ? core::text::importColumn(column + 1) : name);
}

void PreviewLinesModel::setLines(core::PreviewLines lines, std::size_t wordColumn,
                                 std::size_t translationColumn) {
    beginResetModel();
    lines_ = std::move(lines);
    wordColumn_ = wordColumn;
    translationColumn_ = translationColumn;
    // The chosen columns are shown even where no line reaches them.
    lines_.columns = std::max({lines_.columns, wordColumn + 1, translationColumn + 1});
    lines_.columns = std::min(lines_.columns, core::ImportMaxColumns);
    endResetModel();
}

} // namespace velix::dict
