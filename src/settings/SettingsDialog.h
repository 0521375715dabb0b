#pragma once
// The settings dialog: shows every setting of velix.ini, writes them
// all on "Сохранить" and nothing on "Отмена". It never touches the word
// window; new settings reach it only through the file. One object serves one
// showing:
//
//     SettingsDialog dialog;
//     dialog.exec(); // returns once the fade-out has run down
//     // ... then the word window reads the settings file again.
#include "core/SettingsFile.h"
#include "fade/FadingDialog.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

class QCloseEvent;
class QKeyEvent;
class QPaintEvent;

namespace Ui {
class SettingsDialog;
}

namespace velix::platform {
class Timer;
}

namespace velix::settings {

// A push button that shows a colour as a swatch. A click opens the standard
// colour chooser preset to that colour; confirming it gives the button the
// chosen colour. The value is kept as stored (00BBGGRR, all 32 bits) until
// the user chooses another one, so a save writes back what was read.
class ColorButton : public QPushButton {
    Q_OBJECT
  public:
    explicit ColorButton(QWidget* parent = nullptr);

    core::Colour ButtonColor() const { return colour_; }
    void setButtonColor(core::Colour colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int BorderWidth = 2;
    static constexpr int ButtonColorSize = 16;

    void chooseColour();

    core::Colour colour_ = 0;
};

// A number box that takes every whole number typed into it: one outside the
// range is brought to the nearer end when it is entered (the focus leaves, or
// the dialog reads it), where a plain spin box would refuse the key that
// takes the number over its maximum.
class NumberBox : public QSpinBox {
  public:
    using QSpinBox::QSpinBox;

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// The entries of the font list: every family once (a family that the font
// database lists once per foundry as "Name [Foundry]" counts once), sorted
// without regard to letter case.
QStringList fontListEntries(const QStringList& families);
// The entry to select for a font name: one equal to it wins, failing that one
// that differs only in letter case; -1 when there is neither.
int fontEntryIndex(const QStringList& entries, const QString& name);
// Where an entry for name goes in the sorted entries: before the first entry
// that sorts after it without regard to letter case.
int fontEntryPlace(const QStringList& entries, const QString& name);

class SettingsDialog : public fade::FadingDialog {
    Q_OBJECT
  public:
    // Builds the form and runs showStoredSettings, which reads the settings
    // file at settingsPath; a save writes it there.
    explicit SettingsDialog(std::string settingsPath, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The fade-out start values of this dialog.
    static constexpr std::int32_t ButtonFadeOutStart = 250;
    static constexpr std::int32_t CloseRequestFadeOutStart = 255;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape cancels the dialog as "Отмена" does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Handlers, named after control and event.
    void showStoredSettings();
    void fontChosen();
    void chooseDictionary();
    void applySettings();
    void cancel();

    // What the controls hold, as the save writes it.
    core::DialogSettings controlValues();
    // The font name that the font list's entry stands for: the entry's text,
    // or, for the entry of a stored font that is not installed, that name.
    QString fontNameAt(int index) const;

    std::unique_ptr<Ui::SettingsDialog> ui;
    platform::FileDialogRequest openDialog_;
    // The dictionary path as stored: bytes, not necessarily UTF-8. The field
    // shows it converted; only a file picked with the button replaces it.
    std::string dic_;
    const std::string settingsPath_;
    // The font name as stored, written back while its entry is selected.
    std::string font_;
};

} // namespace velix::settings
