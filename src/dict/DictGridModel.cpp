#include "dict/DictGridModel.h"

#include "core/Interchange.h"
#include "core/Messages.h"
#include "core/WordList.h"
#include "platform/Text.h"

#include <algorithm>
#include <iterator>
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

// The bytes of a cell's first CellMaxChars characters; all of them for a cell
// no longer than that.
std::size_t shownBytes(const std::string& cell) {
    return core::utf8PrefixBytes(cell, core::CellMaxChars);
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
    const std::string& bytes = cell(index.row(), index.column());
    const std::size_t shown = shownBytes(bytes);
    if (shown < bytes.size()) {
        // Longer than a cell can be (a file written elsewhere): shown cut,
        // never laid out whole, and kept as it is.
        if (role == Qt::DisplayRole)
            return fromBytes(std::string_view(bytes).substr(0, shown)) + QChar(0x2026);
        if (role == Qt::ToolTipRole)
            return fromBytes(core::text::EditorLongCellHint);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return fromBytes(bytes);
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
            return fromBytes(core::text::EditorWordTitle);
        if (section == TranslationColumn)
            return fromBytes(core::text::EditorTranslationTitle);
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
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No cell editor on a cell longer than the limit: laying out its text
    // would freeze the window.
    const std::string& bytes = cell(index.row(), index.column());
    if (shownBytes(bytes) < bytes.size())
        return flags;
    return flags | Qt::ItemIsEditable;
}

void DictGridModel::setRows(std::vector<core::DictRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    if (rows_.empty())
        rows_.emplace_back();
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
    rows_.insert(rows_.begin() + row, core::DictRow{});
    endInsertRows();
}

DictGridModel::RemovedRows DictGridModel::takeRows(std::vector<int> rows) {
    std::erase_if(
        rows, [this](int row) { return row < 0 || static_cast<std::size_t>(row) >= rows_.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    RemovedRows removed;
    removed.reserve(rows.size());
    for (const int row : rows)
        removed.emplace_back(row, rows_[static_cast<std::size_t>(row)]);
    // Runs of neighbouring rows go at once, the lowest run first, so that the
    // numbers of the runs above stay as they were.
    auto end = rows.end();
    while (end != rows.begin()) {
        auto first = std::prev(end);
        while (first != rows.begin() && *std::prev(first) == *first - 1)
            --first;
        beginRemoveRows({}, *first, *std::prev(end));
        rows_.erase(rows_.begin() + *first, rows_.begin() + *std::prev(end) + 1);
        endRemoveRows();
        end = first;
    }
    if (rows_.empty())
        appendEmptyRow();
    return removed;
}

void DictGridModel::putRowsBack(const RemovedRows& rows) {
    // Top first: each row's number is right once the rows above it are back.
    for (auto run = rows.begin(); run != rows.end();) {
        auto end = std::next(run);
        while (end != rows.end() && end->first == std::prev(end)->first + 1)
            ++end;
        const int first = std::min(run->first, rowCount());
        const int last = first + static_cast<int>(end - run) - 1;
        beginInsertRows({}, first, last);
        std::vector<core::DictRow> back;
        back.reserve(static_cast<std::size_t>(end - run));
        for (auto it = run; it != end; ++it)
            back.push_back(it->second);
        rows_.insert(rows_.begin() + first, std::make_move_iterator(back.begin()),
                     std::make_move_iterator(back.end()));
        endInsertRows();
        run = end;
    }
}

} // namespace velix::dict
