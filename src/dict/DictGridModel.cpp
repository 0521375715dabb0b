#include "dict/DictGridModel.h"

#include "core/Messages.h"
#include "platform/Text.h"

#include <string_view>
#include <utility>

namespace velix::dict {

namespace {

using platform::fromBytes;
using platform::toBytes;

bool inRange(int row, int column, std::size_t rowCount) {
    return row >= 0 && static_cast<std::size_t>(row) < rowCount && column >= 0 &&
           column < DictGridModel::ColumnCount;
}

} // namespace

DictGridModel::DictGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int DictGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DictGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DictGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !inRange(index.row(), index.column(), rows_.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return fromBytes(cell(index.row(), index.column()));
}

bool DictGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() ||
        !inRange(index.row(), index.column(), rows_.size()))
        return false;
    // A line break cannot stand in a cell: the file would end the entry
    // there. A pasted one becomes a space.
    QString text = value.toString();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The editor hands back every cell it leaves; a text the user did not
    // change keeps the bytes it came from, even where they are not UTF-8.
    if (text == fromBytes(cell(index.row(), index.column())))
        return true;
    setCell(index.row(), index.column(), toBytes(text));
    return true;
}

QVariant DictGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole)
            return {};
        if (section == WordColumn)
            return fromBytes(text::EditorWordTitle);
        if (section == TranslationColumn)
            return fromBytes(text::EditorTranslationTitle);
        return {};
    }
    if (role == Qt::DisplayRole)
        return QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DictGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void DictGridModel::setRows(std::vector<DictRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const std::string& DictGridModel::cell(int row, int column) const {
    static const std::string none;
    if (!inRange(row, column, rows_.size()))
        return none;
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void DictGridModel::setCell(int row, int column, std::string bytes) {
    if (!inRange(row, column, rows_.size()))
        return;
    std::string& target = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (target == bytes)
        return;
    target = std::move(bytes);
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void DictGridModel::insertEmptyRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) > rows_.size())
        return;
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, DictRow{});
    endInsertRows();
}

void DictGridModel::removeRowAt(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

} // namespace velix::dict
