#pragma once
// What an import of a table or a KVTML file will take, shown before the grid
// changes: the file's first lines as they are split, the choices that split
// them (separator, encoding, header row, Anki's rules; for KVTML only the
// languages) and the counts of rows taken and lines skipped in the whole
// file. Every change is read again at once; "Импортировать" (Enter) takes
// what is shown, Escape leaves everything as it was.
//
//     ImportPreviewDialog preview(bytes, format, guessed, shownName, editor);
//     platform::execModal(&preview);
//     if (preview.result() == QDialog::Accepted)
//         grid.setRows(preview.takeImport().rows);
//
// The preview is the import itself (core::previewImport): what it shows is
// what it takes, and taking it reads nothing again.
#include "core/ImportOptions.h"
#include "core/ImportPreview.h"
#include "core/Interchange.h"
#include "core/Result.h"

#include <QDialog>

#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velix::dict {

class PreviewLinesModel;

class ImportPreviewDialog : public QDialog {
    Q_OBJECT
  public:
    // bytes: the whole file, which must outlive the dialog; guessed: the
    // choices shown first; fileName: the file's name as the caption and the
    // account show it.
    ImportPreviewDialog(std::string_view bytes, core::FileFormat format,
                        const core::ImportOptions& guessed, const QString& fileName,
                        QWidget* parent = nullptr);
    ~ImportPreviewDialog() override;

    // The choices as they stand.
    const core::ImportOptions& options() const { return options_; }
    // The read under those choices: the preview, or why the file cannot be
    // read so.
    const core::Result<core::ImportPreview>& preview() const { return preview_; }
    // The import as it is shown; the dialog holds no rows afterwards.
    core::Import takeImport();

  private:
    friend struct ImportPreviewDialogTestAccess;

    void buildControls();
    void showChoices();
    // Reads the choices from the controls, reads the file again with them and
    // shows what came of it.
    void chooseAgain();
    void redraw();
    void fillColumnChoices();
    std::optional<char> chosenSeparator() const;

    std::string_view bytes_;
    core::FileFormat format_;
    QString fileName_;
    core::ImportOptions options_;
    core::Result<core::ImportPreview> preview_;

    QComboBox* separatorBox = nullptr;
    QLineEdit* otherSeparatorEdit = nullptr;
    QComboBox* encodingBox = nullptr;
    QCheckBox* headerRowBox = nullptr;
    QCheckBox* ankiBox = nullptr;
    QComboBox* wordColumnBox = nullptr;
    QComboBox* translationColumnBox = nullptr;
    QTableView* linesView = nullptr;
    PreviewLinesModel* linesModel = nullptr;
    QLabel* accountLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* takeButton = nullptr;
    // While the controls are being set from the choices, their signals change
    // nothing.
    bool showingChoices_ = false;
};

} // namespace velix::dict
