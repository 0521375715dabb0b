#include "settings/SettingsDialog.h"

#include "core/Messages.h"
#include "core/SettingsTable.h"
#include "core/Version.h"
#include "fade/DialogFade.h"
#include "platform/Colour.h"
#include "platform/Text.h"

#include "ui_SettingsDialog.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

namespace velix::settings {

namespace {

using platform::fromBytes;
using platform::toBytes;

// The label's font is its own: a character height of 15 pixels, whatever the
// form's font is.
constexpr int PreviewCharHeightPx = 15;

// Labels and check boxes size themselves to their text, keeping their place
// and height: the form's widths were measured for another font.
void autoSizeWidth(QWidget* control) {
    control->resize(control->sizeHint().width(), control->height());
}

// A label in a group box stays inside the box's frame with the dialog's
// fonts: it keeps its place, and where its text is too wide for the room up
// to the frame it takes a smaller size of its font.
void keepInsideFrame(QLabel* label) {
    constexpr int AirPx = 1;        // between the text and the frame line
    constexpr qreal SmallestPt = 6; // the text stays readable
    const int room = label->parentWidget()->width() - 1 - AirPx - label->x(); // 1-pixel frame
    QFont font = label->font();
    while (label->sizeHint().width() > room && font.pointSizeF() > SmallestPt) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
    label->resize(std::min(label->sizeHint().width(), room), label->height());
}

std::array<QRadioButton*, 9> positionButtons(const Ui::SettingsDialog& ui) {
    return {ui.p1, ui.p2, ui.p3, ui.p4, ui.p5, ui.p6, ui.p7, ui.p8, ui.p9};
}

} // namespace

// ---- colour button --------------------------------------------------------

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &ColorButton::chooseColour);
}

void ColorButton::setButtonColor(core::Colour colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void ColorButton::chooseColour() {
    // Run as every other dialog is: modal to the settings dialog only, so
    // that the tray menu stays usable, and giving the focus back when closed.
    QColorDialog chooser(platform::toQColor(colour_), this);
    platform::execModal(&chooser);
    if (chooser.result() == QDialog::Accepted)
        setButtonColor(platform::fromQColor(chooser.selectedColor()));
}

void ColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    // The swatch: at most ButtonColorSize pixels high, as wide as the button
    // allows, framed by a dark line of BorderWidth pixels.
    const int margin = 3 + BorderWidth;
    const int height = std::min(ButtonColorSize, this->height() - 2 * margin + 2 * BorderWidth);
    QRect swatch(0, 0, width() - 2 * margin, height);
    swatch.moveCenter(rect().center());
    if (isDown())
        swatch.translate(1, 1);
    QPainter painter(this);
    const QColor frame = isEnabled() ? palette().color(QPalette::WindowText)
                                     : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.fillRect(swatch, frame);
    painter.fillRect(
        swatch.adjusted(BorderWidth - 1, BorderWidth - 1, 1 - BorderWidth, 1 - BorderWidth),
        platform::toQColor(colour_));
}

// ---- number box -------------------------------------------------------------

QValidator::State NumberBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A whole number beyond the range is kept while it is typed; fixup brings
    // it to the nearer end when it is entered.
    bool number = false;
    input.trimmed().toLongLong(&number);
    return number ? QValidator::Intermediate : QValidator::Invalid;
}

void NumberBox::fixup(QString& input) const {
    QSpinBox::fixup(input);
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    if (number)
        input = QString::number(std::clamp<qlonglong>(typed, minimum(), maximum()));
}

// ---- rules of the lists ---------------------------------------------------

QStringList fontListEntries(const QStringList& families) {
    QStringList entries;
    entries.reserve(families.size());
    for (const QString& family : families) {
        // The font database names a family that several foundries supply as
        // "Family [Foundry]"; the list shows the family once.
        QString name = family;
        const qsizetype bracket = name.indexOf(QLatin1String(" ["));
        if (bracket > 0 && name.endsWith(QLatin1Char(']')))
            name.truncate(bracket);
        entries.append(name);
    }
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b; // a fixed order among case variants
    });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

int fontEntryIndex(const QStringList& entries, const QString& name) {
    const qsizetype exact = entries.indexOf(name);
    if (exact >= 0)
        return static_cast<int>(exact);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (QString::compare(entries[i], name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int fontEntryPlace(const QStringList& entries, const QString& name) {
    const auto place = std::find_if(entries.begin(), entries.end(), [&name](const QString& entry) {
        return QString::compare(entry, name, Qt::CaseInsensitive) > 0;
    });
    return static_cast<int>(place - entries.begin());
}

// ---- the dialog -----------------------------------------------------------

namespace {

// Marks the font list's entry of a stored font that is not installed.
constexpr int MissingFontRole = Qt::UserRole;

} // namespace

SettingsDialog::SettingsDialog(std::string settingsPath, QWidget* parent)
    : fade::FadingDialog(parent, CloseRequestFadeOutStart,
                         fade::FadingDialog::EscapeKey::DoesNothing),
      ui(std::make_unique<Ui::SettingsDialog>()), settingsPath_(std::move(settingsPath)) {
    ui->setupUi(this);
    // The number boxes' ranges are those of the settings table.
    const auto holdTo = [](QSpinBox* box, const core::NumberSetting& setting) {
        box->setRange(setting.box.low, setting.box.high);
    };
    holdTo(ui->SizeEdit, core::setting::Size);
    holdTo(ui->IntervalEdit, core::setting::Interval);
    holdTo(ui->DelayEdit, core::setting::Delay);
    holdTo(ui->AlphaEdit, core::setting::Alpha);
    // A fixed dialog border with a close box only, and a task-bar button of
    // its own (an ordinary top-level window rather than a transient dialog).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // Centred on the desktop by its client area, with or without a window
    // manager (left to Qt, a frameless first showing is placed by a guessed
    // frame).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    // Group boxes as the form was designed: the caption sits on the frame's
    // top line, so that the controls placed below it fall inside the frame.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));

    QFont preview = ui->FontNameLabel->font();
    preview.setPixelSize(PreviewCharHeightPx);
    ui->FontNameLabel->setFont(preview);
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->FontNameLabel, ui->Label1, ui->Label2, ui->Label3, ui->BeepBox, ui->BlinkBox})
        autoSizeWidth(control);
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3})
        keepInsideFrame(label);

    // A blank typed into the font list searches on ("DejaVu S"), as letters
    // do, instead of opening the drop-down.
    ui->FontBox->installEventFilter(this);

    // Of the position buttons only the selected one is a tab stop; the arrow
    // keys move within the group.
    for (QRadioButton* button : positionButtons(*ui)) {
        button->setFocusPolicy(Qt::ClickFocus);
        connect(button, &QRadioButton::toggled, button, [button](bool checked) {
            button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }

    openDialog_.save = false;
    openDialog_.filter = fromBytes(core::text::EditorFileFilter);
    openDialog_.defaultSuffix = QStringLiteral("lofw");

    connect(ui->FontBox, &QComboBox::currentIndexChanged, this, [this] { fontChosen(); });
    connect(ui->DictButton, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { chooseDictionary(); }); });
    connect(ui->SaveButton, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { applySettings(); }); });
    connect(ui->CancelButton, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { cancel(); }); });

    // An error here is reported and the dialog is still shown.
    platform::runGuarded(this, [this] { showStoredSettings(); });
    // The first control in tab order that can take the focus has it when the
    // dialog appears (the dictionary field is disabled: its button).
    QWidget* first = ui->DictEdit;
    for (QWidget* widget = first;;) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus();
            break;
        }
        widget = widget->nextInFocusChain();
        if (widget == first)
            break;
    }
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::showStoredSettings() {
    // 1. Fade in from opacity 5.
    fade_->fadeIn();
    // 2. The caption.
    const std::string prefix =
        std::string(core::text::ApplicationTitle) + " " + core::ProgramVersion + " - ";
    setWindowTitle(fromBytes(prefix) + windowTitle());
    // 3. The font list of the screen.
    {
        const QSignalBlocker quiet(ui->FontBox);
        ui->FontBox->clear();
        QStringList families = QFontDatabase::families();
        // Families that the system keeps for itself cannot be chosen.
        families.removeIf(
            [](const QString& family) { return QFontDatabase::isPrivateFamily(family); });
        ui->FontBox->addItems(fontListEntries(families));
        ui->FontBox->setCurrentIndex(-1);
    }
    // 4. The file; a missing one gives every default and no message.
    const core::DialogSettings stored = core::readDialogSettings(settingsPath_);
    // 5. The preview carries the stored name, installed or not.
    QFont preview = ui->FontNameLabel->font();
    preview.setFamily(fromBytes(stored.font));
    ui->FontNameLabel->setFont(preview);
    autoSizeWidth(ui->FontNameLabel);
    // 6. Select the matching entry. A stored font that is not installed gets
    //    an entry of its own, naming the font drawn instead, so that a save
    //    keeps the name until the user picks another font.
    font_ = stored.font;
    {
        const QSignalBlocker quiet(ui->FontBox);
        QStringList entries;
        for (int i = 0; i < ui->FontBox->count(); ++i)
            entries.append(ui->FontBox->itemText(i));
        int index = fontEntryIndex(entries, preview.family());
        if (index < 0 && !font_.empty()) {
            index = fontEntryPlace(entries, preview.family());
            const std::string drawn = toBytes(QFontInfo(preview).family());
            ui->FontBox->insertItem(index, fromBytes(core::text::missingFontEntry(font_, drawn)));
            ui->FontBox->setItemData(index, true, MissingFontRole);
            ui->FontBox->setItemData(
                index, fromBytes(core::text::missingFontExplained(font_, drawn)), Qt::ToolTipRole);
            // The list opens wide enough for the entry, wider than the box.
            ui->FontBox->view()->setMinimumWidth(ui->FontBox->view()->sizeHintForColumn(0) +
                                                 ui->FontBox->view()->frameWidth() * 2);
        }
        ui->FontBox->setCurrentIndex(index);
    }
    // 7. Colours.
    ui->BgColorButton->setButtonColor(stored.bgColor);
    ui->ColorButton->setButtonColor(stored.color);
    // 8. Numbers; each box keeps its value within its range.
    ui->SizeEdit->setValue(stored.size);
    ui->IntervalEdit->setValue(stored.interval);
    ui->DelayEdit->setValue(stored.delay);
    // 9. Style.
    ui->StyleBox->setCurrentIndex(core::setting::Style.inDialog(stored.style));
    // 10. Position: a code outside its range has already become the default.
    const auto buttons = positionButtons(*ui);
    const int position = core::setting::Position.inDialog(stored.position);
    buttons[static_cast<std::size_t>(position - 1)]->setChecked(true);
    // 11. The signal switches (shown, never enabled).
    ui->BeepBox->setChecked(stored.beep);
    ui->BlinkBox->setChecked(stored.blink);
    // 12. Opacity in per cent.
    ui->AlphaEdit->setValue(stored.alpha);
    // 13. The dictionary path.
    dic_ = stored.dic;
    ui->DictEdit->setText(fromBytes(dic_));
    // 14. Nothing of the file is kept.
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->FontBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            // The list's own search: the typed text so far, this blank added.
            QAbstractItemView* list = ui->FontBox->view();
            list->setCurrentIndex(ui->FontBox->model()->index(ui->FontBox->currentIndex(), 0));
            list->keyboardSearch(key->text());
            if (list->currentIndex().isValid() &&
                list->currentIndex().row() != ui->FontBox->currentIndex())
                ui->FontBox->setCurrentIndex(list->currentIndex().row());
            return true;
        }
    }
    return fade::FadingDialog::eventFilter(watched, event);
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is the dialog's cancel, as users of desktop dialogs expect:
    // nothing is written and the dialog fades out as after "Отмена".
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        platform::runGuarded(this, [this] { cancel(); });
        return;
    }
    fade::FadingDialog::keyPressEvent(event);
}

QString SettingsDialog::fontNameAt(int index) const {
    if (ui->FontBox->itemData(index, MissingFontRole).toBool())
        return fromBytes(font_);
    return ui->FontBox->itemText(index);
}

void SettingsDialog::fontChosen() {
    const QString name = fontNameAt(ui->FontBox->currentIndex());
    if (name.isEmpty())
        return;
    QFont preview = ui->FontNameLabel->font();
    preview.setFamily(name);
    ui->FontNameLabel->setFont(preview);
    autoSizeWidth(ui->FontNameLabel);
}

void SettingsDialog::chooseDictionary() {
    const QString chosen = platform::askFileName(this, openDialog_);
    if (chosen.isEmpty())
        return;
    dic_ = toBytes(chosen);
    ui->DictEdit->setText(chosen);
}

core::DialogSettings SettingsDialog::controlValues() {
    // A number still being typed counts as entered, brought into range.
    for (QSpinBox* box : {ui->SizeEdit, ui->IntervalEdit, ui->DelayEdit, ui->AlphaEdit})
        box->interpretText();

    core::DialogSettings values;
    const int font = ui->FontBox->currentIndex();
    if (font < 0)
        values.font.clear();
    else if (ui->FontBox->itemData(font, MissingFontRole).toBool())
        values.font = font_;
    else
        values.font = toBytes(ui->FontBox->itemText(font));
    values.bgColor = ui->BgColorButton->ButtonColor();
    values.color = ui->ColorButton->ButtonColor();
    values.size = ui->SizeEdit->value();
    values.interval = ui->IntervalEdit->value();
    values.delay = ui->DelayEdit->value();
    values.alpha = ui->AlphaEdit->value();
    values.dic = dic_;
    // The item whose text the style field shows (typed text that matches no
    // item: none, stored as the default).
    values.style =
        core::setting::Style.inDialog(ui->StyleBox->findText(ui->StyleBox->currentText()));
    values.position = 0; // no button selected: the stored Position stays
    const auto buttons = positionButtons(*ui);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            values.position = static_cast<std::int32_t>(i + 1);
    values.beep = ui->BeepBox->isChecked();
    values.blink = ui->BlinkBox->isChecked();
    return values;
}

void SettingsDialog::applySettings() {
    if (const auto saved = core::writeDialogSettings(settingsPath_, controlValues()); !saved) {
        // The file keeps its previous content; the dialog stays open so the
        // user can try again or cancel.
        platform::showStandardError(this, saved.error());
        return;
    }
    fade_->fadeOut(ButtonFadeOutStart);
}

void SettingsDialog::cancel() {
    fade_->fadeOut(ButtonFadeOutStart);
}

} // namespace velix::settings
