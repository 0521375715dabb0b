#include "dict/ImportPreviewDialog.h"

#include "core/Messages.h"
#include "dict/PreviewLinesModel.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace velix::dict {

namespace {

using core::SourceEncoding;
using platform::fromBytes;

constexpr int WidthPx = 640;
constexpr int HeightPx = 480;
// A column of long cells takes no more of the grid's width than this, one of
// short cells no less.
constexpr int MaxColumnWidthPx = 220;
constexpr int MinColumnWidthPx = 100;

struct NamedSeparator {
    char separator;
    std::string_view name;
};
constexpr std::array<NamedSeparator, 5> NamedSeparators = {{
    {'\t', core::text::ImportSeparatorTab},
    {';', core::text::ImportSeparatorSemicolon},
    {',', core::text::ImportSeparatorComma},
    {'|', core::text::ImportSeparatorPipe},
    {' ', core::text::ImportSeparatorSpace},
}};
// The separator box's last item: the character in otherSeparatorEdit.
constexpr int OtherSeparatorItem = static_cast<int>(NamedSeparators.size());

constexpr std::array<SourceEncoding, 5> OfferedEncodings = {
    SourceEncoding::Utf8, SourceEncoding::Windows1251, SourceEncoding::Koi8r, SourceEncoding::Utf16,
    SourceEncoding::Latin1};

QLabel* labelFor(QWidget* buddy, std::string_view text) {
    auto* label = new QLabel(fromBytes(text), buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(std::string_view bytes, core::FileFormat format,
                                         const core::ImportOptions& guessed,
                                         const QString& fileName, QWidget* parent)
    : QDialog(parent), bytes_(bytes), format_(format), fileName_(fileName), options_(guessed),
      preview_(core::Failure{std::string()}) {
    setWindowTitle(fromBytes(core::text::ImportPreviewCaption) + QStringLiteral(": ") + fileName);
    buildControls();
    showChoices();
    redraw();
    resize(WidthPx, HeightPx);
    // Over the editor it comes from, on the screen.
    const QWidget* over = parent != nullptr ? parent->window() : nullptr;
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        const QPoint centre = over != nullptr ? over->frameGeometry().center() : area.center();
        QRect place(QPoint(), size());
        place.moveCenter(centre);
        place.moveLeft(std::clamp(place.left(), area.left(), area.right() - place.width()));
        place.moveTop(std::clamp(place.top(), area.top(), area.bottom() - place.height()));
        move(place.topLeft());
    }
}

ImportPreviewDialog::~ImportPreviewDialog() = default;

void ImportPreviewDialog::buildControls() {
    const bool table = format_ == core::FileFormat::Table;
    // Every control belongs to the dialog, also those that KVTML leaves out
    // of the layout.

    separatorBox = new QComboBox(this);
    separatorBox->setObjectName(QStringLiteral("separatorBox"));
    for (const NamedSeparator& named : NamedSeparators)
        separatorBox->addItem(fromBytes(named.name));
    separatorBox->addItem(fromBytes(core::text::ImportSeparatorOther));
    otherSeparatorEdit = new QLineEdit(this);
    otherSeparatorEdit->setObjectName(QStringLiteral("otherSeparatorEdit"));
    otherSeparatorEdit->setMaxLength(1);
    otherSeparatorEdit->setFixedWidth(
        otherSeparatorEdit->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    otherSeparatorEdit->setToolTip(fromBytes(core::text::ImportOtherSeparatorHint));
    // One printable ASCII character, not a quote: a separator shapes the
    // table, so it must be a byte of its own in every encoding read.
    otherSeparatorEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[!#-~]")), otherSeparatorEdit));
    encodingBox = new QComboBox(this);
    encodingBox->setObjectName(QStringLiteral("encodingBox"));
    for (const SourceEncoding encoding : OfferedEncodings)
        encodingBox->addItem(fromBytes(core::encodingName(encoding)), static_cast<int>(encoding));
    // UTF-32 only for the file that starts with its mark.
    if (options_.encoding == SourceEncoding::Utf32)
        encodingBox->addItem(fromBytes(core::encodingName(SourceEncoding::Utf32)),
                             static_cast<int>(SourceEncoding::Utf32));
    headerRowBox = new QCheckBox(fromBytes(core::text::ImportHeaderRowBox), this);
    headerRowBox->setObjectName(QStringLiteral("headerRowBox"));
    ankiBox = new QCheckBox(fromBytes(core::text::ImportAnkiBox), this);
    ankiBox->setObjectName(QStringLiteral("ankiBox"));
    wordColumnBox = new QComboBox(this);
    wordColumnBox->setObjectName(QStringLiteral("wordColumnBox"));
    translationColumnBox = new QComboBox(this);
    translationColumnBox->setObjectName(QStringLiteral("translationColumnBox"));
    for (QComboBox* box : {wordColumnBox, translationColumnBox})
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    wordColumnBox->setMinimumContentsLength(16);
    translationColumnBox->setMinimumContentsLength(16);

    linesModel = new PreviewLinesModel(this);
    linesView = new QTableView(this);
    linesView->setObjectName(QStringLiteral("linesView"));
    linesView->setModel(linesModel);
    linesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    linesView->setSelectionMode(QAbstractItemView::NoSelection);
    linesView->setWordWrap(false);
    linesView->setTextElideMode(Qt::ElideRight);
    linesView->setTabKeyNavigation(false);
    linesView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    linesView->verticalHeader()->setDefaultSectionSize(linesView->fontMetrics().height() + 6);
    linesView->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linesView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    linesView->horizontalHeader()->setMaximumSectionSize(MaxColumnWidthPx);
    linesView->horizontalHeader()->setStretchLastSection(true);

    accountLabel = new QLabel(this);
    accountLabel->setObjectName(QStringLiteral("accountLabel"));
    accountLabel->setTextFormat(Qt::PlainText);
    accountLabel->setWordWrap(true);
    accountLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    accountLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    buttons = new QDialogButtonBox(this);
    takeButton =
        buttons->addButton(fromBytes(core::text::ImportTakeButton), QDialogButtonBox::AcceptRole);
    takeButton->setObjectName(QStringLiteral("takeButton"));
    takeButton->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(fromBytes(core::text::ImportCancelButton), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* choices = new QGridLayout;
    choices->setColumnStretch(4, 1);
    int row = 0;
    if (table) {
        auto* separatorRow = new QHBoxLayout;
        separatorRow->addWidget(separatorBox);
        separatorRow->addWidget(otherSeparatorEdit);
        choices->addWidget(labelFor(separatorBox, core::text::ImportSeparatorLabel), row, 0);
        choices->addLayout(separatorRow, row, 1);
        choices->addWidget(labelFor(encodingBox, core::text::ImportEncodingLabel), row, 2);
        choices->addWidget(encodingBox, row, 3);
        ++row;
        choices->addWidget(headerRowBox, row, 0, 1, 2);
        choices->addWidget(ankiBox, row, 2, 1, 3);
        ++row;
    } else {
        for (QWidget* unused : std::initializer_list<QWidget*>{separatorBox, otherSeparatorEdit,
                                                               encodingBox, headerRowBox, ankiBox})
            unused->hide();
    }
    choices->addWidget(labelFor(wordColumnBox, core::text::ImportWordColumnLabel), row, 0);
    choices->addWidget(wordColumnBox, row, 1);
    choices->addWidget(labelFor(translationColumnBox, core::text::ImportTranslationColumnLabel),
                       row, 2);
    choices->addWidget(translationColumnBox, row, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(
        labelFor(linesView, table ? core::text::ImportLinesLabel : core::text::ImportEntriesLabel));
    layout->addWidget(linesView, 1);
    layout->addWidget(accountLabel);
    layout->addWidget(buttons);

    // Keyboard first: every control in reading order, the grid to look
    // through with the arrows, then the buttons.
    setTabOrder(separatorBox, otherSeparatorEdit);
    setTabOrder(otherSeparatorEdit, encodingBox);
    setTabOrder(encodingBox, headerRowBox);
    setTabOrder(headerRowBox, ankiBox);
    setTabOrder(ankiBox, wordColumnBox);
    setTabOrder(wordColumnBox, translationColumnBox);
    setTabOrder(translationColumnBox, linesView);
    setTabOrder(linesView, takeButton);
    setTabOrder(takeButton, cancel);

    const auto changed = [this] { chooseAgain(); };
    connect(separatorBox, &QComboBox::currentIndexChanged, this, [this] {
        otherSeparatorEdit->setEnabled(separatorBox->currentIndex() == OtherSeparatorItem);
        chooseAgain();
    });
    connect(otherSeparatorEdit, &QLineEdit::textChanged, this, changed);
    for (QComboBox* box : {encodingBox, wordColumnBox, translationColumnBox})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* box : {headerRowBox, ankiBox})
        connect(box, &QCheckBox::toggled, this, changed);

    (table ? static_cast<QWidget*>(separatorBox) : wordColumnBox)->setFocus();
}

void ImportPreviewDialog::showChoices() {
    showingChoices_ = true;
    const auto named =
        std::find_if(NamedSeparators.begin(), NamedSeparators.end(),
                     [&](const NamedSeparator& n) { return n.separator == options_.separator; });
    if (named != NamedSeparators.end()) {
        separatorBox->setCurrentIndex(static_cast<int>(named - NamedSeparators.begin()));
        otherSeparatorEdit->clear();
    } else {
        separatorBox->setCurrentIndex(OtherSeparatorItem);
        otherSeparatorEdit->setText(QString(QLatin1Char(options_.separator)));
    }
    otherSeparatorEdit->setEnabled(separatorBox->currentIndex() == OtherSeparatorItem);
    encodingBox->setCurrentIndex(encodingBox->findData(static_cast<int>(options_.encoding)));
    headerRowBox->setChecked(options_.headerRow);
    ankiBox->setChecked(options_.anki);
    showingChoices_ = false;
}

std::optional<char> ImportPreviewDialog::chosenSeparator() const {
    const int item = separatorBox->currentIndex();
    if (item >= 0 && item < OtherSeparatorItem)
        return NamedSeparators[static_cast<std::size_t>(item)].separator;
    const QString other = otherSeparatorEdit->text();
    if (other.size() != 1)
        return std::nullopt;
    return other[0].toLatin1();
}

void ImportPreviewDialog::chooseAgain() {
    if (showingChoices_)
        return;
    if (const std::optional<char> separator = chosenSeparator())
        options_.separator = *separator;
    options_.encoding = static_cast<SourceEncoding>(encodingBox->currentData().toInt());
    options_.headerRow = headerRowBox->isChecked();
    options_.anki = ankiBox->isChecked();
    if (wordColumnBox->currentIndex() >= 0)
        options_.wordColumn = static_cast<std::size_t>(wordColumnBox->currentIndex());
    if (translationColumnBox->currentIndex() >= 0)
        options_.translationColumn = static_cast<std::size_t>(translationColumnBox->currentIndex());
    redraw();
}

void ImportPreviewDialog::redraw() {
    preview_ = core::previewImport(bytes_, format_, options_);
    const std::string name = platform::toBytes(fileName_);
    QString account;
    bool takeable = false;
    if (!preview_) {
        account = fromBytes(core::importFailure(name, preview_.error()));
        linesModel->setLines({}, options_.wordColumn, options_.translationColumn);
    } else {
        const core::Import& import = preview_->import;
        if (options_.wordColumn == options_.translationColumn)
            account = fromBytes(core::text::ImportSameColumns);
        else if (import.rows.empty())
            account = fromBytes(core::importFailure(name, core::nothingImportedReason(import)));
        else
            account = fromBytes(core::importPreviewAccount(import));
        takeable = !import.rows.empty() && options_.wordColumn != options_.translationColumn;
        linesModel->setLines(preview_->shown, options_.wordColumn, options_.translationColumn);
    }
    accountLabel->setText(account);
    takeButton->setEnabled(takeable);
    fillColumnChoices();
    linesView->resizeColumnsToContents();
    for (int column = 0; column < linesModel->columnCount(); ++column)
        linesView->setColumnWidth(column,
                                  std::max(linesView->columnWidth(column), MinColumnWidthPx));
}

void ImportPreviewDialog::fillColumnChoices() {
    // The columns the lines have, with their names; the chosen ones are
    // offered even where no line reaches them.
    const int columns = linesModel->columnCount();
    const std::vector<std::string> noTitles;
    const std::vector<std::string>& titles = preview_ ? preview_->shown.columnTitles : noTitles;
    showingChoices_ = true;
    for (QComboBox* box : {wordColumnBox, translationColumnBox}) {
        const std::size_t chosen =
            box == wordColumnBox ? options_.wordColumn : options_.translationColumn;
        box->clear();
        for (int column = 0; column < columns; ++column) {
            const auto at = static_cast<std::size_t>(column);
            box->addItem(fromBytes(core::text::importColumnNamed(
                at + 1, at < titles.size() ? std::string_view(titles[at]) : std::string_view())));
        }
        box->setCurrentIndex(static_cast<int>(chosen));
    }
    showingChoices_ = false;
}

core::Import ImportPreviewDialog::takeImport() {
    if (!preview_)
        return {};
    return std::move(preview_->import);
}

} // namespace velix::dict
