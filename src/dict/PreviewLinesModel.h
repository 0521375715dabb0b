#pragma once
// The import preview's grid: the file's first lines as the import splits
// them, every column, with the lines that give no row greyed out (their
// tooltip says why) and the columns that become the word and the translation
// named so in their titles. Row titles are the lines' numbers in the file.
#include "core/Interchange.h"

#include <QAbstractTableModel>

#include <cstddef>

namespace velix::dict {

class PreviewLinesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PreviewLinesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows these lines, wordColumn and translationColumn marked.
    void setLines(core::PreviewLines lines, std::size_t wordColumn, std::size_t translationColumn);

  private:
    bool isChosen(int column) const;

    core::PreviewLines lines_;
    std::size_t wordColumn_ = 0;
    std::size_t translationColumn_ = 1;
};

} // namespace velix::dict
