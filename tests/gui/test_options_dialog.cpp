// The settings dialog on the offscreen platform: its form, what it shows for
// a settings file, what "Сохранить" writes, what "Отмена" leaves, and its fade.
#include "settings/SettingsDialog.h"

#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "fade/DialogFade.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "support/FormTestAccess.h"
#include "support/Outcome.h"
#include "support/QtText.h"
#include "support/TestFiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable QStrings in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace velix::settings {
namespace {

// Byte for byte what a save onto a missing file writes, where "Tahoma" is
// installed.
using velix::testing::WorkedExampleSettings;

// ---- a font family to install for a test ----------------------------------

void put16(QByteArray& out, int value) {
    // Writes the low 16 bits of value big-endian, high byte first; a negative value wraps through
    // the masks, so -100 goes out as 0xFF 0x9C.
    out.append(static_cast<char>((value >> 8) & 0xff));
    out.append(static_cast<char>(value & 0xff));
}
// Writes a 32-bit value big-endian as two 16-bit halves, the high half first.
void put32(QByteArray& out, quint32 value) {
    put16(out, static_cast<int>(value >> 16));
    put16(out, static_cast<int>(value & 0xffff));
}

// A minimal TrueType font of the given family: an empty .notdef and one blank
// glyph that the printable ASCII characters map to. Enough for the font
// database to list the family, so that a test need not rely on what fonts a
// machine has.
QByteArray tinyFont(const QString& family) {
    // One table of the font file: its four-letter tag and its unpadded bytes, which are padded to
    // a multiple of four only when the file is put together.
    struct Table {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;

    // The character map: one encoding record whose subtable starts 12 bytes in, just past the
    // 4-byte header and that single 8-byte record.
    QByteArray cmap;
    put16(cmap, 0); // version
    put16(cmap, 1); // one encoding table
    put16(cmap, 3); // Windows
    put16(cmap, 1); // Unicode BMP
    put32(cmap, 12);
    put16(cmap, 4);  // format 4
    put16(cmap, 32); // length
    put16(cmap, 0);  // language
    put16(cmap, 4);  // two segments
    put16(cmap, 4);  // search range
    put16(cmap, 1);  // entry selector
    put16(cmap, 0);  // range shift
    put16(cmap, 0x7e);
    put16(cmap, 0xffff); // end codes
    put16(cmap, 0);      // pad
    put16(cmap, 0x20);
    put16(cmap, 0xffff); // start codes
    put16(cmap, 1 - 0x20);
    put16(cmap, 1); // deltas: 0x20..0x7e -> glyph 1
    put16(cmap, 0);
    put16(cmap, 0); // no range offsets
    tables.push_back({"cmap", cmap});

    // The glyph data is four zero bytes, and every glyph in the location table points at offset 0
    // with no length, so both glyphs are drawn with no outline.
    tables.push_back({"glyf", QByteArray(4, '\0')});

    // The font header: its units-per-em of 1000 is the scale that the metrics and bounding box
    // below are given in.
    QByteArray head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0);
    put32(head, 0x5F0F3CF5);
    put16(head, 0x000B);
    put16(head, 1000); // units per em
    head.append(QByteArray(16, '\0'));
    for (int v : {0, -200, 500, 800})
        put16(head, v); // bounding box
    put16(head, 0);     // mac style
    put16(head, 8);     // lowest ppem
    put16(head, 2);
    put16(head, 0); // short loca
    put16(head, 0);
    tables.push_back({"head", head});

    // Horizontal header: the final count of 2 says hmtx holds an advance and side bearing for both
    // glyphs.
    QByteArray hhea;
    put32(hhea, 0x00010000);
    for (int v : {800, -200, 0, 500, 0, 0, 500, 1, 0, 0, 0, 0, 0, 0, 0})
        put16(hhea, v);
    put16(hhea, 2); // metrics for both glyphs
    tables.push_back({"hhea", hhea});

    // Two metric pairs, each an advance width of 500 units and a left side bearing of 0, one per
    // glyph.
    QByteArray hmtx;
    for (int i = 0; i < 2; ++i) {
        put16(hmtx, 500);
        put16(hmtx, 0);
    }
    tables.push_back({"hmtx", hmtx});

    // Short-format locations, one more than the two glyphs; all of them are 0 because the glyph
    // table holds no outlines.
    QByteArray loca;
    for (int i = 0; i < 3; ++i)
        put16(loca, 0);
    loca.append(QByteArray(2, '\0'));
    tables.push_back({"loca", loca});

    // Maximum profile: after the version comes the glyph count of 2, which the metrics and
    // locations above must agree with.
    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, 2);
    for (int v : {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
        put16(maxp, v);
    tables.push_back({"maxp", maxp});

    // The family, subfamily, full and PostScript names all repeat the requested family, so
    // whichever name the font database reads gives the same text.
    const std::vector<std::pair<int, QString>> names = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, family}};
    // Name records are written to name while their UTF-16 text builds up in strings, which is
    // appended after every record.
    QByteArray strings;
    QByteArray name;
    put16(name, 0);
    put16(name, static_cast<int>(names.size()));
    // Strings start after the 6-byte header and 12 bytes per record: with four records that is 6 +
    // 48 = 54.
    put16(name, 6 + 12 * static_cast<int>(names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            put16(utf16, c.unicode());
        put16(name, 3);
        put16(name, 1);
        put16(name, 0x409);
        put16(name, id);
        // Length and offset are in bytes of big-endian UTF-16, counted from the start of the
        // string storage; for example "Regular" takes 7 characters, so 14 bytes.
        put16(name, static_cast<int>(utf16.size()));
        put16(name, static_cast<int>(strings.size()));
        strings.append(utf16);
    }
    name.append(strings);
    tables.push_back({"name", name});

    QByteArray post;
    put32(post, 0x00030000);
    put32(post, 0);
    put16(post, -100);
    put16(post, 50);
    post.append(QByteArray(20, '\0'));
    tables.push_back({"post", post});

    // The table directory's search fields come from the largest power of two not above the table
    // count: with nine tables, power is 8 and selector is 3, so the search range is 128 and the
    // range shift is 9*16 - 128 = 16.
    const int count = static_cast<int>(tables.size());
    int power = 1, selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, power * 16);
    put16(font, selector);
    put16(font, count * 16 - power * 16);
    // Table data starts after the 12-byte file header and 16 bytes per directory entry: 12 + 16*9
    // = 156 for nine tables.
    quint32 offset = 12 + 16 * static_cast<quint32>(count);
    QByteArray body;
    // Tables are laid out in the order they were pushed, which is sorted by tag as the directory
    // needs, and each one's offset is where it lands in body.
    for (Table& table : tables) {
        // The recorded length is taken before padding, so it stays the table's true size, while
        // the offset and checksum cover the padded bytes.
        const quint32 length = static_cast<quint32>(table.data.size());
        while (table.data.size() % 4)
            table.data.append('\0');
        // The checksum is the wrapping sum of the padded table read as big-endian 32-bit words;
        // the padding is what keeps table.data[i + 3] inside the array.
        quint32 sum = 0;
        for (qsizetype i = 0; i < table.data.size(); i += 4)
            sum += (quint32(quint8(table.data[i])) << 24) |
                   (quint32(quint8(table.data[i + 1])) << 16) |
                   (quint32(quint8(table.data[i + 2])) << 8) | quint32(quint8(table.data[i + 3]));
        font.append(table.tag, 4);
        put32(font, sum);
        put32(font, offset + static_cast<quint32>(body.size()));
        put32(font, length);
        body.append(table.data);
    }
    return font + body;
}

// Installs a font family for the lifetime of the object.
class InstalledFont {
  public:
    // The font database returns a negative id when it rejects the data; the destructor and ok()
    // both test for that.
    explicit InstalledFont(const QString& family)
        : id_(QFontDatabase::addApplicationFontFromData(tinyFont(family))) {}
    // Removes the family again so that it does not leak into later tests, which compare the font
    // list against the database.
    ~InstalledFont() {
        if (id_ >= 0)
            QFontDatabase::removeApplicationFont(id_);
    }
    // Tests assert this before they rely on the family being listed.
    bool ok() const { return id_ >= 0; }

  private:
    // Id from addApplicationFontFromData, or negative if adding failed.
    int id_;
};

// ---- the fixture ----------------------------------------------------------

class OptionsDialog : public ::testing::Test {
  protected:
    // Each test gets its own settings path in a fresh temporary directory; the file itself is not
    // created, so the tests see a missing file unless they write one.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("velix.ini")).toStdString();
        // Message boxes go to shown_ rather than onto the screen, so tests can count them and
        // check their kind and text.
        platform::setMessageSink([this](const platform::ShownMessage& m) { shown_.push_back(m); });
        // Clears queued file dialog answers and recorded requests, so that one test's leftovers
        // never answer another test's dialog.
        platform::clearFileDialogSeam();
    }
    void TearDown() override {
        ::chmod(path_.c_str(), 0644);
        // The empty sink and the cleared seam undo what SetUp installed.
        platform::setMessageSink({});
        platform::clearFileDialogSeam();
    }

    // Seeds the settings file through the same atomic write the program uses; a non-empty failure
    // reason stops the test.
    void writeSettings(const std::string& bytes) {
        ASSERT_EQ(velix::testing::reasonOf(core::writeFileAtomically(path_, bytes)), "");
    }
    std::string settingsBytes() const {
        return velix::testing::valueOr(core::readWholeFile(path_));
    }
    bool settingsExist() const { return core::regularFileExists(path_); }
    // Reads back one value of what was written, parsed by the program's own INI parser; nullopt
    // means the key is absent.
    std::optional<std::string> stored(std::string_view section, std::string_view key) const {
        return core::IniFile::parse(settingsBytes()).value(section, key);
    }

    // Each call builds a new dialog on the fixture's path, reading whatever the file holds at that
    // moment.
    std::unique_ptr<SettingsDialog> open() { return std::make_unique<SettingsDialog>(path_); }

    // Looks a child up by object name; a missing one records a failure naming it, and null is
    // returned to the caller.
    template <class T> static T* control(QWidget* dialog, const char* name) {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(QWidget* dialog, const char* button) {
        QTest::mouseClick(control<QPushButton>(dialog, button), Qt::LeftButton);
    }
    // Joins the names of every checked position button, so exactly one checked gives a name such
    // as "p3", two give "p1p3", and none gives an empty string.
    static QString checkedPosition(QWidget* dialog) {
        QString checked;
        for (int i = 1; i <= 9; ++i) {
            const std::string name = "p" + std::to_string(i);
            if (control<QRadioButton>(dialog, name.c_str())->isChecked())
                checked += QString::fromStdString(name);
        }
        return checked;
    }
    static bool tahomaInstalled() {
        return QFontDatabase::families().contains(QStringLiteral("Tahoma"));
    }
    // The font list's entry of a stored font that is not installed.
    static QString missingEntry(const char* font) {
        // The family the font engine actually resolves the name to, which is what the dialog names
        // in the entry of a font that is not installed.
        const QString drawn = QFontInfo(QFont(QString::fromUtf8(font))).family();
        return QString::fromUtf8(font) + QStringLiteral(" → ") + drawn;
    }

    QTemporaryDir dir_;
    std::string path_;
    std::vector<platform::ShownMessage> shown_;
};

// ---- the form --------------------------------------------------------------

struct Placement {
    // Object name of the control, its Qt class name, and the object name of its parent.
    const char* name;
    const char* kind;
    const char* parent;
    QRect rect; // within the client area of the parent
    const char* text;
};

// Children of a group box are placed in its client area, which begins under
// its caption.
constexpr QPoint GroupClientOrigin(2, 16);

// Checks the whole form one row at a time: class, parent, position, size and shown text of every
// named control.
TEST_F(OptionsDialog, FormHoldsEveryControlWithItsKindParentPlaceAndText) {
    const std::vector<Placement> table = {
        {"FontNameBox", "QGroupBox", "TOptions", {5, 0, 302, 42}, "Шрифт"},
        {"FontNameLabel", "QLabel", "FontNameBox", {9, 0, 91, 18}, "Font Example"},
        {"FontBox", "QComboBox", "FontNameBox", {137, -2, 156, 21}, ""},
        {"FontStyleBox", "QGroupBox", "TOptions", {5, 43, 123, 50}, "Начертание"},
        {"StyleBox", "QComboBox", "FontStyleBox", {6, 5, 109, 21}, "Обычный"},
        {"FontAlphaBox", "QGroupBox", "TOptions", {131, 43, 90, 50}, "Прозрачность"},
        {"AlphaEdit", "QSpinBox", "FontAlphaBox", {13, 5, 50, 21}, ""},
        {"Label1", "QLabel", "FontAlphaBox", {72, 8, 8, 13}, "%"},
        {"PositionBox", "QGroupBox", "TOptions", {226, 43, 81, 81}, "Позиция"},
        {"p1", "QRadioButton", "PositionBox", {5, 5, 20, 17}, ""},
        {"p2", "QRadioButton", "PositionBox", {30, 5, 20, 17}, ""},
        {"p3", "QRadioButton", "PositionBox", {55, 5, 20, 17}, ""},
        {"p4", "QRadioButton", "PositionBox", {5, 25, 20, 17}, ""},
        {"p5", "QRadioButton", "PositionBox", {30, 25, 20, 17}, ""},
        {"p6", "QRadioButton", "PositionBox", {55, 25, 20, 17}, ""},
        {"p7", "QRadioButton", "PositionBox", {5, 45, 20, 17}, ""},
        {"p8", "QRadioButton", "PositionBox", {30, 45, 20, 17}, ""},
        {"p9", "QRadioButton", "PositionBox", {55, 45, 20, 17}, ""},
        {"FontColorBox", "QGroupBox", "TOptions", {5, 96, 66, 45}, "Цвет"},
        {"ColorButton", "velix::settings::ColorButton", "FontColorBox", {6, 0, 50, 21}, ""},
        {"FontBgColorBox", "QGroupBox", "TOptions", {76, 96, 66, 45}, "Фон"},
        {"BgColorButton", "velix::settings::ColorButton", "FontBgColorBox", {6, 0, 50, 21}, ""},
        {"FontSizeBox", "QGroupBox", "TOptions", {147, 96, 74, 45}, "Размер"},
        {"SizeEdit", "QSpinBox", "FontSizeBox", {6, 0, 50, 21}, ""},
        {"SignalBox", "QGroupBox", "TOptions", {226, 125, 81, 60}, "Сигналы"},
        {"BeepBox", "QCheckBox", "SignalBox", {9, 1, 44, 17}, "Звук"},
        {"BlinkBox", "QCheckBox", "SignalBox", {9, 22, 45, 17}, "Цвет"},
        {"IntervalBox", "QGroupBox", "TOptions", {5, 142, 107, 43}, "Период "},
        {"IntervalEdit", "QSpinBox", "IntervalBox", {6, 0, 50, 21}, ""},
        {"Label2", "QLabel", "IntervalBox", {61, 3, 36, 13}, "(минут)"},
        {"DelayBox", "QGroupBox", "TOptions", {117, 141, 104, 44}, "Задержка"},
        {"DelayEdit", "QSpinBox", "DelayBox", {6, 0, 50, 21}, ""},
        {"Label3", "QLabel", "DelayBox", {64, 4, 24, 13}, "(сек)"},
        {"DictBox", "QGroupBox", "TOptions", {5, 185, 302, 44}, " Словарь "},
        {"DictEdit", "QLineEdit", "DictBox", {9, -1, 280, 21}, "main.lofw"},
        {"DictButton", "QPushButton", "DictBox", {269, 1, 18, 18}, "..."},
        {"SaveButton", "QPushButton", "TOptions", {144, 235, 77, 25}, "Сохранить"},
        {"CancelButton", "QPushButton", "TOptions", {230, 235, 77, 25}, "Отмена"},
    };
    auto dialog = open();
    for (const Placement& row : table) {
        SCOPED_TRACE(row.name);
        auto* widget = control<QWidget>(dialog.get(), row.name);
        ASSERT_NE(widget, nullptr);
        // className() gives the most derived class, so a subclass of the expected Qt class fails
        // here too.
        EXPECT_STREQ(widget->metaObject()->className(), row.kind);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        // A control placed in a group box is offset by its client origin: FontNameLabel at (9, 0)
        // must sit at (11, 16), while the dialog's direct children use their coordinates as they
        // stand.
        const QPoint origin = qobject_cast<QGroupBox*>(widget->parentWidget()) != nullptr
                                  ? GroupClientOrigin
                                  : QPoint(0, 0);
        EXPECT_EQ(widget->pos(), row.rect.topLeft() + origin);
        // Labels and check boxes have only their height pinned, since the width of their text
        // depends on the fonts in use.
        const bool sizesToText = qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget);
        if (sizesToText) {
            // Labels and check boxes take the width of their text, whole.
            EXPECT_EQ(widget->height(), row.rect.height());
            EXPECT_GE(widget->width(), widget->sizeHint().width());
        } else {
            EXPECT_EQ(widget->size(), row.rect.size());
        }
        // Text is read from whichever kind the widget is; any other kind leaves it empty, which
        // the rows with "" expect.
        QString text;
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            text = box->title();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            text = combo->isEditable() ? combo->currentText() : QString();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        EXPECT_EQ(text, velix::testing::q(row.text));
    }

    // The style items in order: the saved Style value is the index into this list, as the
    // typed-text tests below expect.
    auto* styles = control<QComboBox>(dialog.get(), "StyleBox");
    ASSERT_EQ(styles->count(), 4);
    EXPECT_EQ(styles->itemText(0), QStringLiteral("Обычный"));
    EXPECT_EQ(styles->itemText(1), QStringLiteral("Курсив"));
    EXPECT_EQ(styles->itemText(2), QStringLiteral("Полужирный"));
    EXPECT_EQ(styles->itemText(3), QStringLiteral("Полужирный курсив"));
    EXPECT_TRUE(styles->isEditable());
    EXPECT_FALSE(control<QComboBox>(dialog.get(), "FontBox")->isEditable());
    // The preview label uses a pixel size rather than a point size.
    EXPECT_EQ(control<QLabel>(dialog.get(), "FontNameLabel")->font().pixelSize(), 15);
}

// Checks the range and hint of each number box, and that the hints sit on these controls and no
// others.
TEST_F(OptionsDialog, NumberBoxesHoldTheirRangesAndHintsSitOnFiveControls) {
    struct Range {
        const char* name;
        int minimum, maximum;
        const char* hint;
    };
    const std::vector<Range> ranges = {
        {"AlphaEdit", 25, 100, "Прозрачность отображаемых слов."},
        {"SizeEdit", 6, 72, "Размер шрифта для отображаемых слов."},
        {"IntervalEdit", 1, 60, "Интервал показа слов."},
        {"DelayEdit", 1, 360, "Время показа слова на экране."},
    };
    auto dialog = open();
    for (const Range& row : ranges) {
        SCOPED_TRACE(row.name);
        auto* box = control<QSpinBox>(dialog.get(), row.name);
        EXPECT_EQ(box->minimum(), row.minimum);
        EXPECT_EQ(box->maximum(), row.maximum);
        EXPECT_EQ(box->toolTip(), velix::testing::q(row.hint));
    }
    EXPECT_EQ(control<QComboBox>(dialog.get(), "FontBox")->toolTip(),
              QStringLiteral("Этот шрифт будет испольоваться при выводе слов."));

    // findChildren is recursive, so inner widgets such as the spin boxes' line edits are checked
    // too; a hint on any of them would appear in the list.
    QStringList hinted;
    for (QWidget* widget : dialog->findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty())
            hinted << widget->objectName();
    hinted.sort();
    EXPECT_EQ(hinted,
              (QStringList{"AlphaEdit", "DelayEdit", "FontBox", "IntervalEdit", "SizeEdit"}));
}

// Checks the title, the fixed size, the window flags, that no button is a default, and that the
// window opens centred.
TEST_F(OptionsDialog, WindowIsAFixedCentredTopLevelDialogWithoutDefaultButtons) {
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Velix ") +
                                         QLatin1String(velix::core::ProgramVersion) +
                                         QStringLiteral(" - Настройки"));
    // Minimum and maximum equal to the size keep the dialog from being resized.
    EXPECT_EQ(dialog->size(), QSize(311, 264));
    EXPECT_EQ(dialog->minimumSize(), QSize(311, 264));
    EXPECT_EQ(dialog->maximumSize(), QSize(311, 264));
    const Qt::WindowFlags flags = dialog->windowFlags();
    // An ordinary top-level window gets its own task-bar button.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    // With no default or auto-default button, Return in a field presses nothing; the Enter tests
    // below rely on this.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }

    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect screen = dialog->screen()->availableGeometry();
    // The frame's centre is compared with the centre of the available screen area; a tolerance of
    // one pixel allows for rounding when the sizes do not halve evenly.
    const QPoint offset = dialog->frameGeometry().center() - screen.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
}

// Presses Tab from the first focused control and records where the focus goes, until it comes back
// round to the start.
TEST_F(OptionsDialog, TabVisitsTheControlsInTheFormsOrder) {
    auto dialog = open();
    dialog->show();
    // The dialog must be the active window before key presses reach its focus widget.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The disabled dictionary field is passed over; of the position buttons
    // only the selected one takes the focus.
    const QStringList expected = {"DictButton",    "SaveButton",   "CancelButton", "SizeEdit",
                                  "BgColorButton", "ColorButton",  "AlphaEdit",    "StyleBox",
                                  "FontBox",       "BeepBox",      "BlinkBox",     "p3",
                                  "DelayEdit",     "IntervalEdit", "DictButton"};
    QStringList visited;
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    visited << focused->objectName();
    // One press fewer than the list's length, because its first entry is the focus before any Tab
    // and its last is where the cycle wraps back to it.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The editable parts of spin and combo boxes are their inner fields.
        while (now != nullptr && now->objectName().isEmpty())
            now = now->parentWidget();
        visited << (now != nullptr ? now->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(visited, expected);
}

// ---- what the dialog shows ---------------------------------------------------

TEST_F(OptionsDialog, MissingFileShowsTheDialogDefaultsWithoutMessage) {
    auto dialog = open();
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(settingsExist()) << "opening writes nothing";

    // The preview keeps the default family name even where the font is missing; only the list
    // entry changes its form.
    EXPECT_EQ(control<QLabel>(dialog.get(), "FontNameLabel")->font().family(),
              QStringLiteral("Tahoma"));
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    if (tahomaInstalled())
        EXPECT_EQ(fonts->currentText(), QStringLiteral("Tahoma"));
    else
        EXPECT_EQ(fonts->currentText(), missingEntry("Tahoma"))
            << "a font that is not installed is shown with the one drawn instead";

    EXPECT_EQ(control<QSpinBox>(dialog.get(), "SizeEdit")->value(), 18);
    EXPECT_EQ(control<QSpinBox>(dialog.get(), "IntervalEdit")->value(), 5);
    EXPECT_EQ(control<QSpinBox>(dialog.get(), "DelayEdit")->value(), 15);
    EXPECT_EQ(control<QSpinBox>(dialog.get(), "AlphaEdit")->value(), 100);
    auto* styles = control<QComboBox>(dialog.get(), "StyleBox");
    EXPECT_EQ(styles->currentIndex(), 0);
    EXPECT_EQ(styles->currentText(), QStringLiteral("Обычный"));
    EXPECT_EQ(checkedPosition(dialog.get()), QStringLiteral("p3"));
    EXPECT_EQ(control<QLineEdit>(dialog.get(), "DictEdit")->text(), QStringLiteral("main.lofw"));

    for (const char* name : {"BeepBox", "BlinkBox"}) {
        auto* box = control<QCheckBox>(dialog.get(), name);
        EXPECT_FALSE(box->isChecked()) << name;
        EXPECT_TRUE(box->isEnabled()) << name;
    }
    EXPECT_TRUE(control<QGroupBox>(dialog.get(), "SignalBox")->isEnabled());
    // The dictionary path can only be changed through the "..." button.
    auto* dict = control<QLineEdit>(dialog.get(), "DictEdit");
    EXPECT_FALSE(dict->isEnabled());
    EXPECT_TRUE(dict->isReadOnly());

    struct Swatch {
        const char* button;
        core::Colour colour;
        QColor shown;
    };
    // A colour value keeps red in its lowest byte, then green, then blue: 0x00C08000 has red 0x00,
    // green 0x80 = 128 and blue 0xC0 = 192, which is QColor(0, 128, 192).
    for (const Swatch& row : {Swatch{"ColorButton", 0x00FFFFFF, QColor(255, 255, 255)},
                              Swatch{"BgColorButton", 0x00C08000, QColor(0, 128, 192)}}) {
        SCOPED_TRACE(row.button);
        auto* button = control<ColorButton>(dialog.get(), row.button);
        EXPECT_EQ(button->ButtonColor(), row.colour);
        // The swatch in the middle of the button shows red, green and blue
        // in their places.
        const QImage image = button->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), row.shown);
    }
}

// One parametrised case: a stored TextOut value, what the dialog shows for it, and what a save
// then writes back.
struct Clamp {
    const char* key;
    const char* storedValue;
    const char* control; // the radio button checked, or the box showing it
    QString shown;
    const char* written;
};

// Names the case in failure messages by its key and stored value.
void PrintTo(const Clamp& row, std::ostream* out) {
    *out << row.key << "=" << row.storedValue;
}

class OptionsDialogClamps : public OptionsDialog, public ::testing::WithParamInterface<Clamp> {};

// Turns the state of a control into text so that every kind compares as a QString; "(missing)" and
// "(unknown)" make a failure readable rather than crashing.
QString shownValue(QWidget* dialog, const char* name) {
    QWidget* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        return QStringLiteral("(missing)");
    if (auto* box = qobject_cast<QSpinBox*>(widget))
        return QString::number(box->value());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return check->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked");
    if (auto* colour = qobject_cast<ColorButton*>(widget))
        return QStringLiteral("%1").arg(colour->ButtonColor(), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("(unknown)");
}

// Writes a file holding just the one key, opens the dialog, checks the value shown and saves, so
// that what is written must match what was shown.
TEST_P(OptionsDialogClamps, ShowsTheValueInRangeAndSavesWhatItShows) {
    const Clamp& row = GetParam();
    writeSettings("[TextOut]\r\n" + std::string(row.key) + "=" + row.storedValue + "\r\n");
    auto dialog = open();
    // Position rows leave control empty and are checked through the nine radio buttons instead.
    if (std::string_view(row.key) == "Position")
        EXPECT_EQ(checkedPosition(dialog.get()), row.shown);
    else
        EXPECT_EQ(shownValue(dialog.get(), row.control), row.shown);

    click(dialog.get(), "SaveButton");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(stored("TextOut", row.key), std::optional<std::string>(row.written));
}

// The rows cover values below and above each range, text that does not parse as a number (which
// shows the default), a check-box value other than 0 or 1, and colour values given by name or in
// hex.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, OptionsDialogClamps,
    ::testing::Values(
        Clamp{"Position", "0", "", "p3", "3"}, Clamp{"Position", "12", "", "p3", "3"},
        Clamp{"Position", "7", "", "p7", "7"}, Clamp{"Style", "-1", "StyleBox", "Обычный", "0"},
        Clamp{"Style", "4", "StyleBox", "Обычный", "0"},
        Clamp{"Style", "3", "StyleBox", "Полужирный курсив", "3"},
        Clamp{"Alpha", "10", "AlphaEdit", "25", "25"},
        Clamp{"Alpha", "150", "AlphaEdit", "100", "100"},
        Clamp{"Alpha", "-5", "AlphaEdit", "100", "100"},
        Clamp{"Alpha", "0", "AlphaEdit", "25", "25"}, Clamp{"Size", "3", "SizeEdit", "6", "6"},
        Clamp{"Size", "100", "SizeEdit", "72", "72"}, Clamp{"Size", "$12", "SizeEdit", "18", "18"},
        Clamp{"Delay", "0", "DelayEdit", "1", "1"},
        Clamp{"Delay", "1000", "DelayEdit", "360", "360"},
        Clamp{"Interval", "90", "IntervalEdit", "60", "60"},
        Clamp{"Interval", "zehn", "IntervalEdit", "5", "5"},
        Clamp{"Beep", "1", "BeepBox", "ticked", "1"},
        Clamp{"Beep", "2", "BeepBox", "unticked", "0"},
        Clamp{"Blink", "1", "BlinkBox", "ticked", "1"},
        Clamp{"Color", "clwhite", "ColorButton", "00FFFFFF", "clWhite"},
        Clamp{"BgColor", "$000000FF", "BgColorButton", "000000FF", "clRed"},
        Clamp{"BgColor", "$12345678", "BgColorButton", "12345678", "$12345678"}),
    [](const ::testing::TestParamInfo<Clamp>& clamp) {
        // Test names must consist of letters, digits and underscores, so each other character
        // becomes '_': "Alpha=-5" becomes "Alpha__5" and "Size=$12" becomes "Size__12".
        std::string name = std::string(clamp.param.key) + "_" + clamp.param.storedValue;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// ---- the font list -------------------------------------------------------------

TEST(OptionsFontList, EachFamilyOnceSortedWithoutRegardToCase) {
    // The bracketed suffixes are removed, so both "Sans" variants become one entry; "A" appears
    // twice in the input but once in the output; and names equal apart from case both stay, the
    // capital one first as the expected lists show.
    EXPECT_EQ(fontListEntries({"b", "Sans [Foundry A]", "A", "a", "Sans [Foundry B]", "B", "A"}),
              (QStringList{"A", "a", "B", "b", "Sans"}));
    EXPECT_EQ(fontListEntries({"Курсив", "arial", "Zeta", "курсив"}),
              (QStringList{"arial", "Zeta", "Курсив", "курсив"}));
}

// fontEntryPlace gives the index where a name would be inserted in the sorted list, ignoring case;
// a name equal to an entry apart from case goes after it, so "ARIAL" gets 1.
TEST(OptionsFontList, AMissingFontGoesWhereItSortsWithoutRegardToCase) {
    const QStringList entries = {"arial", "DejaVu Sans", "Zeta"};
    EXPECT_EQ(fontEntryPlace(entries, "Tahoma"), 2);
    EXPECT_EQ(fontEntryPlace(entries, "ARIAL"), 1);
    EXPECT_EQ(fontEntryPlace(entries, "a"), 0);
    EXPECT_EQ(fontEntryPlace(entries, "zz"), 3);
    EXPECT_EQ(fontEntryPlace({}, "Tahoma"), 0);
}

// fontEntryIndex prefers an entry equal to the name and otherwise takes one that differs only in
// case; it returns -1 when nothing matches, the empty name included.
TEST(OptionsFontList, AnEqualEntryWinsOverOneDifferingInCase) {
    const QStringList entries = {"ARIAL", "Arial", "Tahoma"};
    EXPECT_EQ(fontEntryIndex(entries, "Arial"), 1);
    EXPECT_EQ(fontEntryIndex(entries, "arial"), 0);
    EXPECT_EQ(fontEntryIndex(entries, "tahoma"), 2);
    EXPECT_EQ(fontEntryIndex(entries, "Verdana"), -1);
    EXPECT_EQ(fontEntryIndex(entries, ""), -1);
}

// The list must equal the database's public families put through fontListEntries, the
// missing-Tahoma entry aside.
TEST_F(OptionsDialog, FontListIsTheScreensFamilies) {
    InstalledFont extra(QStringLiteral("Velix Test Family"));
    ASSERT_TRUE(extra.ok());
    auto dialog = open();
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    // Every family, and besides them the stored font ("Tahoma" by default)
    // where it is not installed.
    QStringList items;
    // The entry for a missing Tahoma is set aside, since it is not a family in the database.
    for (int i = 0; i < fonts->count(); ++i)
        if (tahomaInstalled() || fonts->itemText(i) != missingEntry("Tahoma"))
            items << fonts->itemText(i);
    EXPECT_EQ(fonts->count(), items.size() + (tahomaInstalled() ? 0 : 1));
    QStringList families = QFontDatabase::families();
    // Private families are removed before the comparison, as the dialog's list leaves them out.
    families.removeIf([](const QString& f) { return QFontDatabase::isPrivateFamily(f); });
    EXPECT_EQ(items, fontListEntries(families));
    EXPECT_TRUE(items.contains(QStringLiteral("Velix Test Family")));
    EXPECT_EQ(items.removeDuplicates(), 0);
}

// Installing the tiny font under the name "Tahoma" makes the default font installed on any
// machine, so the file written cannot depend on what fonts the machine has.
TEST_F(OptionsDialog, SavingOntoAMissingFileWritesTheWorkedExample) {
    // With "Tahoma" installed the file is the worked example byte for byte.
    InstalledFont tahoma(QStringLiteral("Tahoma"));
    ASSERT_TRUE(tahoma.ok());
    ASSERT_TRUE(tahomaInstalled());
    auto dialog = open();
    EXPECT_EQ(control<QComboBox>(dialog.get(), "FontBox")->currentText(), QStringLiteral("Tahoma"));
    click(dialog.get(), "SaveButton");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(settingsBytes(), WorkedExampleSettings);
}

// A stored font that is not installed gets its own entry, is previewed under its stored name, and
// survives a save; choosing an installed font replaces it.
TEST_F(OptionsDialog, AStoredFontThatIsNotInstalledIsShownAndKept) {
    InstalledFont family(QStringLiteral("Velix Test Family"));
    ASSERT_TRUE(family.ok());
    writeSettings("[TextOut]\r\nFont=Velix Missing Family\r\n");
    auto dialog = open();
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    auto* preview = control<QLabel>(dialog.get(), "FontNameLabel");
    // Its own entry, in its place in the list, names the font drawn instead.
    EXPECT_EQ(fonts->currentText(), missingEntry("Velix Missing Family"));
    // The entry sorts where the stored name would, so with "M" before "T" the installed test
    // family comes directly after it.
    EXPECT_EQ(fonts->itemText(fonts->currentIndex() + 1), QStringLiteral("Velix Test Family"));
    EXPECT_EQ(preview->font().family(), QStringLiteral("Velix Missing Family"));
    const QString drawn = QFontInfo(preview->font()).family();
    EXPECT_EQ(fonts->itemData(fonts->currentIndex(), Qt::ToolTipRole).toString(),
              QStringLiteral("Шрифт Velix Missing Family не установлен, слова выводятся шрифтом ") +
                  drawn + QStringLiteral("."));
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("TextOut", "Font"), std::optional<std::string>("Velix Missing Family"));

    // Another font chosen replaces it; chosen again, its entry stands for it.
    dialog = open();
    fonts = control<QComboBox>(dialog.get(), "FontBox");
    preview = control<QLabel>(dialog.get(), "FontNameLabel");
    // Moving away from the entry and back to it restores the stored name in the preview, not the
    // name of the font drawn instead.
    const int missing = fonts->currentIndex();
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("Velix Test Family")));
    fonts->setCurrentIndex(missing);
    EXPECT_EQ(preview->font().family(), QStringLiteral("Velix Missing Family"));
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("TextOut", "Font"), std::optional<std::string>("Velix Missing Family"));
    dialog = open();
    fonts = control<QComboBox>(dialog.get(), "FontBox");
    // Once an installed font is saved in its place, the missing font is gone from the file, so the
    // next opening has no entry for it.
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("Velix Test Family")));
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("TextOut", "Font"), std::optional<std::string>("Velix Test Family"));
    dialog = open();
    EXPECT_EQ(
        control<QComboBox>(dialog.get(), "FontBox")->findText(missingEntry("Velix Missing Family")),
        -1)
        << "an installed font has no entry of its own";
}

// The counterpart of the worked-example test for machines without Tahoma: the stored default name
// is written even though it is shown as missing.
TEST_F(OptionsDialog, WithoutTahomaTheDefaultFontIsKept) {
    if (tahomaInstalled())
        GTEST_SKIP() << "this machine has Tahoma; the worked example test covers it";
    auto dialog = open();
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(settingsBytes(), WorkedExampleSettings);
}

// The stored "TAHOMA" matches the installed "Tahoma" through the case-insensitive fallback of
// fontEntryIndex.
TEST_F(OptionsDialog, AStoredFontDifferingInCaseSelectsTheInstalledEntry) {
    InstalledFont tahoma(QStringLiteral("Tahoma"));
    ASSERT_TRUE(tahoma.ok());
    writeSettings("[TextOut]\r\nFont=TAHOMA\r\n");
    auto dialog = open();
    EXPECT_EQ(control<QComboBox>(dialog.get(), "FontBox")->currentText(), QStringLiteral("Tahoma"));
    // The preview keeps the stored name; a save writes the list's entry.
    EXPECT_EQ(control<QLabel>(dialog.get(), "FontNameLabel")->font().family(),
              QStringLiteral("TAHOMA"));
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("TextOut", "Font"), std::optional<std::string>("Tahoma"));
}

// Only the family is taken from the list; the size and style of the preview are left as they were.
TEST_F(OptionsDialog, ChoosingAFontChangesOnlyThePreviewsFamily) {
    InstalledFont family(QStringLiteral("Velix Test Family"));
    ASSERT_TRUE(family.ok());
    auto dialog = open();
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    auto* preview = control<QLabel>(dialog.get(), "FontNameLabel");
    const QFont before = preview->font();
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("Velix Test Family")));
    EXPECT_EQ(preview->font().family(), QStringLiteral("Velix Test Family"));
    EXPECT_EQ(preview->font().pixelSize(), before.pixelSize());
    EXPECT_EQ(preview->font().bold(), before.bold());
    EXPECT_EQ(preview->font().italic(), before.italic());
    EXPECT_FALSE(settingsExist()) << "the word window learns of it only through a save";

    // An empty text (no selection) leaves the preview as it is.
    fonts->setCurrentIndex(-1);
    EXPECT_EQ(preview->font().family(), QStringLiteral("Velix Test Family"));
}

// Typing into the non-editable list searches it by prefix rather than entering text.
TEST_F(OptionsDialog, TypedLettersPickTheFirstMatchingFont) {
    InstalledFont family(QStringLiteral("Velix Test Family"));
    ASSERT_TRUE(family.ok());
    auto dialog = open();
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    QTest::keyClicks(fonts, QStringLiteral("Velix T"));
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Velix Test Family"));
    EXPECT_EQ(control<QLabel>(dialog.get(), "FontNameLabel")->font().family(),
              QStringLiteral("Velix Test Family"));
}

// ---- the dictionary ----------------------------------------------------------

TEST_F(OptionsDialog, DictButtonTakesTheChosenFileAndKeepsTheOldOneOnCancel) {
    // Each queued answer satisfies one file dialog: an empty string acts as a cancelled dialog,
    // and any other string as the file chosen.
    auto dialog = open();
    auto* dict = control<QLineEdit>(dialog.get(), "DictEdit");

    platform::queueFileDialogAnswer(QString());
    click(dialog.get(), "DictButton");
    EXPECT_EQ(dict->text(), QStringLiteral("main.lofw"));

    const QString chosen = QStringLiteral("/data/словари/english.lofw");
    platform::queueFileDialogAnswer(chosen);
    click(dialog.get(), "DictButton");
    EXPECT_EQ(dict->text(), chosen);

    // Both clicks were recorded, and the last one is checked for its kind, filter, suffix, title
    // and starting directory.
    ASSERT_EQ(platform::fileDialogRequests().size(), 2u);
    const platform::FileDialogRequest& request = platform::fileDialogRequests().back();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.filter, QStringLiteral("Файл словаря (*.lofw)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("lofw"));
    EXPECT_TRUE(request.title.isEmpty()) << "the platform's own title";
    EXPECT_TRUE(request.directory.isEmpty());

    // The chosen path is stored under General as Dic, byte for byte as UTF-8.
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("General", "Dic"), std::optional<std::string>(chosen.toStdString()));
}

// ---- colours -----------------------------------------------------------------

// Answers the colour chooser that the next click opens.
void answerColourChooser(std::function<void(QColorDialog*)> answer, QColor* presetSeen) {
    // A click on a colour button blocks inside the chooser's own event loop, so the answer is
    // queued beforehand and runs once that loop takes events; it records the colour the chooser
    // opened with before answering.
    QTimer::singleShot(0, [answer = std::move(answer), presetSeen] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // Fails when no modal colour chooser is on screen; being inside the lambda, the assertion
        // leaves only the lambda.
        ASSERT_NE(chooser, nullptr) << "no colour chooser opened";
        *presetSeen = chooser->currentColor();
        answer(chooser);
    });
}

TEST_F(OptionsDialog, ColourButtonOpensTheChooserAtItsColourAndTakesTheChoice) {
    auto dialog = open();
    auto* background = control<ColorButton>(dialog.get(), "BgColorButton");

    QColor preset;
    // A rejected chooser must leave the button's colour as it was, while the colour it opened with
    // is still recorded.
    answerColourChooser([](QColorDialog* chooser) { chooser->reject(); }, &preset);
    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_EQ(preset, QColor(0, 128, 192));
    EXPECT_EQ(background->ButtonColor(), 0x00C08000u) << "a cancelled chooser changes nothing";

    answerColourChooser(
        [](QColorDialog* chooser) {
            chooser->setCurrentColor(QColor(255, 0, 0));
            chooser->accept();
        },
        &preset);
    QTest::mouseClick(background, Qt::LeftButton);
    // Pure red keeps red in the lowest byte, so 0x000000FF; a save then writes it as "clRed".
    EXPECT_EQ(background->ButtonColor(), 0x000000FFu);

    answerColourChooser(
        [](QColorDialog* chooser) {
            chooser->setCurrentColor(QColor(1, 2, 3));
            chooser->accept();
        },
        &preset);
    QTest::mouseClick(control<ColorButton>(dialog.get(), "ColorButton"), Qt::LeftButton);
    // The foreground button opens at its own white, not at the red just chosen for the background.
    EXPECT_EQ(preset, QColor(255, 255, 255));

    click(dialog.get(), "SaveButton");
    EXPECT_EQ(stored("TextOut", "BgColor"), std::optional<std::string>("clRed"));
    // (1, 2, 3) is not a named colour, so it is written in hex with blue first: $00030201.
    EXPECT_EQ(stored("TextOut", "Color"), std::optional<std::string>("$00030201"));
}

// ---- typed input ---------------------------------------------------------------

TEST_F(OptionsDialog, StyleTextSavesTheItemItShowsElseRegular) {
    // Text typed into the style box, and the Style value a save must write for it.
    struct Typed {
        QString text;
        const char* written;
    };
    for (const Typed& row :
         {Typed{QStringLiteral("Курсив"), "1"}, Typed{QStringLiteral("Полужирный"), "2"},
          Typed{QStringLiteral("Полужирный курсив"), "3"}, Typed{QStringLiteral("Обычный"), "0"},
          Typed{QStringLiteral("курсив"), "0"}, Typed{QString(), "0"},
          Typed{QStringLiteral("Жирный"), "0"}}) {
        SCOPED_TRACE(row.text.toStdString());
        // Every row starts from a stored Style of 2, so a row writing 0 proves the typed text was
        // decided on, not the earlier stored value.
        writeSettings("[TextOut]\r\nStyle=2\r\n");
        auto dialog = open();
        auto* styles = control<QComboBox>(dialog.get(), "StyleBox");
        // Only text equal to an item, case included, selects it; "курсив", an empty text and an
        // unknown word all save 0.
        styles->setEditText(row.text);
        click(dialog.get(), "SaveButton");
        EXPECT_EQ(stored("TextOut", "Style"), std::optional<std::string>(row.written));
        EXPECT_EQ(styles->count(), 4) << "typed text never becomes an item";
    }
}

// Typed digits are saved clamped to the box's range, at the end nearer to them.
TEST_F(OptionsDialog, ATypedNumberOutsideItsRangeIsSavedAtTheNearerEnd) {
    struct Typed {
        const char* box;
        const char* keys;
        const char* key;
        const char* written;
    };
    for (const Typed& row :
         {Typed{"SizeEdit", "3", "Size", "6"}, Typed{"DelayEdit", "0", "Delay", "1"},
          Typed{"AlphaEdit", "9", "Alpha", "25"}, Typed{"IntervalEdit", "42", "Interval", "42"},
          // Above the range the key that goes over the maximum still counts.
          Typed{"SizeEdit", "99", "Size", "72"}, Typed{"DelayEdit", "999", "Delay", "360"},
          Typed{"IntervalEdit", "90", "Interval", "60"}, Typed{"AlphaEdit", "150", "Alpha", "100"},
          Typed{"SizeEdit", "1000000", "Size", "72"}}) {
        SCOPED_TRACE(row.box);
        auto dialog = open();
        auto* box = control<QSpinBox>(dialog.get(), row.box);
        // Selecting all first makes the typed keys replace the current value instead of adding to
        // it.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(row.keys));
        click(dialog.get(), "SaveButton");
        EXPECT_EQ(stored("TextOut", row.key), std::optional<std::string>(row.written));
        // The box itself shows the clamped value as well, so the shown value and the file agree.
        EXPECT_EQ(QString::number(box->value()), QString::fromLatin1(row.written));
    }
}

// ---- saving and cancelling --------------------------------------------------------

TEST_F(OptionsDialog, TwoSavesInARowWriteIdenticalFiles) {
    // Reading a not-installed font, an odd size and a hex colour, then saving, must give a file
    // that a second save does not change.
    writeSettings("[TextOut]\r\nFont=Velix Missing Family\r\nSize=30\r\nBgColor=$00123456\r\n");
    {
        auto dialog = open();
        click(dialog.get(), "SaveButton");
    }
    const std::string first = settingsBytes();
    {
        auto dialog = open();
        click(dialog.get(), "SaveButton");
        // A second click while the first save's fade-out runs must not change the result.
        click(dialog.get(), "SaveButton"); // again while it fades out
    }
    EXPECT_EQ(settingsBytes(), first);
    EXPECT_NE(first.find("Size=30\r\n"), std::string::npos);
    EXPECT_NE(first.find("BgColor=$00123456\r\n"), std::string::npos);
}

// A path stored in bytes that are not valid UTF-8 must come back unchanged from two saves.
TEST_F(OptionsDialog, ADictionaryPathThatIsNotUtf8KeepsItsBytes) {
    // "словарь.lofw" in CP1251: the field shows it as best it can, the save
    // writes the bytes that were read.
    const std::string dic = "\xf1\xeb\xee\xe2\xe0\xf0\xfc.lofw";
    const std::string before = "[TextOut]\r\nSize=20\r\n[General]\r\nDic=" + dic + "\r\n";
    writeSettings(before);
    {
        auto dialog = open();
        click(dialog.get(), "SaveButton");
    }
    EXPECT_EQ(stored("General", "Dic"), std::optional<std::string>(dic));
    const std::string first = settingsBytes();
    {
        auto dialog = open();
        click(dialog.get(), "SaveButton");
    }
    EXPECT_EQ(settingsBytes(), first);
}

// An existing file keeps its comments, blank lines and unknown sections and keys; names matched
// without regard to case are updated in place.
TEST_F(OptionsDialog, AnExistingFileKeepsItsOrderSectionsCommentsAndUnknownKeys) {
    writeSettings("; hand-written settings\r\n"
                  "[Status]\r\n"
                  "WordCount=17\r\n"
                  "\r\n"
                  "[general]\r\n"
                  "dic=old.lofw\r\n"
                  "Theme=dark\r\n"
                  "\r\n"
                  "[TextOut]\r\n"
                  "; where the words go\r\n"
                  "position=9\r\n"
                  "Unknown=keep me\r\n"
                  "Size=20\r\n"
                  "\r\n"
                  "[Extra]\r\n"
                  "A=1\r\n");
    auto dialog = open();
    // The lower-case "position" is read as the Position key.
    EXPECT_EQ(checkedPosition(dialog.get()), QStringLiteral("p9"));
    control<QRadioButton>(dialog.get(), "p1")->setChecked(true);
    click(dialog.get(), "SaveButton");
    // The keys the file lacked are added at the end of the TextOut section, before its closing
    // blank line, in the order shown.
    const std::string font = "Tahoma";
    EXPECT_EQ(settingsBytes(), "; hand-written settings\r\n"
                               "[Status]\r\n"
                               "WordCount=17\r\n"
                               "\r\n"
                               "[general]\r\n"
                               "dic=old.lofw\r\n"
                               "Theme=dark\r\n"
                               "\r\n"
                               "[TextOut]\r\n"
                               "; where the words go\r\n"
                               "position=1\r\n"
                               "Unknown=keep me\r\n"
                               "Size=20\r\n"
                               "Font=" +
                                   font +
                                   "\r\n"
                                   "BgColor=$00C08000\r\n"
                                   "Color=clWhite\r\n"
                                   "Interval=5\r\n"
                                   "Delay=15\r\n"
                                   "Alpha=100\r\n"
                                   "Style=0\r\n"
                                   "Beep=0\r\n"
                                   "Blink=0\r\n"
                                   "\r\n"
                                   "[Extra]\r\n"
                                   "A=1\r\n");
}

// The seeded file mixes bare LF line ends, a trailing blank after a section name, spaces around
// "=" and no final line end, so any rewrite of it would show.
TEST_F(OptionsDialog, CancelLeavesTheFileByteForByte) {
    const std::string odd = "[TextOut]\nSize=100\n;note\n[Other]  \r\nx = y";
    writeSettings(odd);
    auto dialog = open();
    control<QSpinBox>(dialog.get(), "SizeEdit")->setValue(30);
    control<QRadioButton>(dialog.get(), "p5")->setChecked(true);
    // Cancel discards the changes to the size box and position buttons.
    click(dialog.get(), "CancelButton");
    EXPECT_EQ(settingsBytes(), odd);
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(dialog->fadeState().FadeIn) << "Cancel starts the fade-out";
}

TEST_F(OptionsDialog, CancelOnAMissingFileCreatesNone) {
    auto dialog = open();
    click(dialog.get(), "CancelButton");
    EXPECT_FALSE(settingsExist());
}

// A save that cannot write shows exactly one error box, keeps the file and leaves the dialog open
// and fading in.
TEST_F(OptionsDialog, AnUnwritableFileGivesTheErrorBoxAndTheDialogStaysOpen) {
    const std::string before = "[TextOut]\r\nSize=20\r\n";
    writeSettings(before);
    // No write bit at all: the save refuses it, root included.
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    auto dialog = open();
    dialog->show();
    control<QSpinBox>(dialog.get(), "SizeEdit")->setValue(40);
    click(dialog.get(), "SaveButton");

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].kind, platform::BoxKind::Error);
    EXPECT_FALSE(shown_[0].text.isEmpty());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->fadeState().FadeIn) << "no fade-out has started";
    EXPECT_FALSE(dialog->fadeState().CloseAllowed);

    // The user can try again once the file can be written.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    // After the write bits come back, the same dialog saves without a second message and starts
    // its fade-out at 250.
    click(dialog.get(), "SaveButton");
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_EQ(stored("TextOut", "Size"), std::optional<std::string>("40"));
    EXPECT_FALSE(dialog->fadeState().FadeIn);
    EXPECT_EQ(dialog->fadeState().FadeAlpha, 250);
}

// A directory at the settings path reads as a missing file, with no message, but a save onto it
// fails.
TEST_F(OptionsDialog, AFolderInPlaceOfTheFileShowsDefaultsAndRefusesTheSave) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path_)));
    auto dialog = open();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(control<QSpinBox>(dialog.get(), "SizeEdit")->value(), 18);
    click(dialog.get(), "SaveButton");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(dialog->fadeState().FadeIn) << "the dialog stays open";
    // The failed save leaves the directory where it was.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path_)).isDir());
}

// ---- the fade -----------------------------------------------------------------------

double opacityOf(std::int32_t alpha) {
    // Maps a fade value of 0 to 255 onto window opacity: 5 gives about 0.0196, 255 gives 1.
    return alpha / 255.0;
}

// A new dialog starts fading in at 5 with a timer of 1 ms, and may not close yet.
TEST_F(OptionsDialog, CreationStartsTheFadeInAtFive) {
    auto dialog = open();
    EXPECT_FALSE(dialog->fadeState().CloseAllowed);
    EXPECT_TRUE(dialog->fadeState().FadeIn);
    EXPECT_EQ(dialog->fadeState().FadeAlpha, 5);
    EXPECT_TRUE(fade::FadingDialogTestAccess{*dialog}.fadeTimer()->enabled());
    EXPECT_EQ(fade::FadingDialogTestAccess{*dialog}.fadeTimer()->interval(), 1);
    // A tolerance of 0.002 is under half of one step of 1/255 (about 0.0039), so it pins the exact
    // value.
    EXPECT_NEAR(dialog->windowOpacity(), opacityOf(5), 0.002);

    // Left open, it ends opaque with its timer off.
    for (int tick = 0; tick < 27; ++tick)
        fade::FadingDialogTestAccess{*dialog}.fadeStep();
    EXPECT_NEAR(dialog->windowOpacity(), 1.0, 0.002);
    EXPECT_FALSE(fade::FadingDialogTestAccess{*dialog}.fadeTimer()->enabled());
}

// The buttons start the fade-out at 250 and the close box at 255; each run steps down by 10 and
// closes before writing 0.
TEST_F(OptionsDialog, FadeOutStartsFromTheValueOfItsTrigger) {
    struct Trigger {
        const char* name;
        std::function<void(SettingsDialog&)> fire;
        std::int32_t start;
    };
    const std::vector<Trigger> triggers = {
        {"SaveButton", [](SettingsDialog& d) { click(&d, "SaveButton"); }, 250},
        {"CancelButton", [](SettingsDialog& d) { click(&d, "CancelButton"); }, 250},
        {"close box", [](SettingsDialog& d) { d.close(); }, 255},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        auto dialog = open();
        dialog->show();
        // One step during the fade-in, so that the trigger arrives after the fade has begun.
        fade::FadingDialogTestAccess{*dialog}.fadeStep(); // fading in: writes 5
        trigger.fire(*dialog);
        EXPECT_TRUE(dialog->isVisible()) << "a close request only starts the fade-out";
        EXPECT_TRUE(fade::FadingDialogTestAccess{*dialog}.fadeTimer()->enabled());
        // The first step after the trigger writes its starting value.
        fade::FadingDialogTestAccess{*dialog}.fadeStep();
        EXPECT_NEAR(dialog->windowOpacity(), opacityOf(trigger.start), 0.002);

        // It runs down in steps of 10 and closes without ever writing 0.
        int writingTicks = 1;
        double last = dialog->windowOpacity();
        // Counts the steps that still write an opacity; the cap of 40 ends the loop if the dialog
        // never closes.
        while (dialog->isVisible() && writingTicks < 40) {
            fade::FadingDialogTestAccess{*dialog}.fadeStep();
            if (dialog->isVisible()) {
                ++writingTicks;
                last = dialog->windowOpacity();
            }
        }
        EXPECT_FALSE(dialog->isVisible());
        // From 250 the values 250, 240, ..., 10 are 25 writes; from 255 the values 255, 245, ...,
        // 5 are 26.
        EXPECT_EQ(writingTicks, trigger.start == 250 ? 25 : 26);
        EXPECT_NEAR(last, opacityOf(trigger.start == 250 ? 10 : 5), 0.002);
        EXPECT_TRUE(dialog->fadeState().CloseAllowed);
    }
}

// Return in a number box presses nothing, because the dialog has no default button.
TEST_F(OptionsDialog, EnterWhereNoButtonHasTheFocusPressesNone) {
    auto dialog = open();
    dialog->show();
    auto* size = control<QSpinBox>(dialog.get(), "SizeEdit");
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->fadeState().FadeIn) << "no fade-out was started";
    EXPECT_FALSE(settingsExist());
}

// Escape cancels from any focused control: the fade-out starts at the button value, it runs down,
// and the file stays as it was.
TEST_F(OptionsDialog, EscapeCancelsLikeTheCancelButton) {
    const std::string before = "[TextOut]\r\nSize=20\r\n";
    struct Case {
        const char* focus; // the control that has the focus when Escape comes
    };
    // Focus on a button, a spin box and a combo box, so no single kind of control is the one
    // acting on Escape.
    for (const Case& c : {Case{"SaveButton"}, Case{"SizeEdit"}, Case{"FontBox"}}) {
        SCOPED_TRACE(c.focus);
        writeSettings(before);
        auto dialog = open();
        dialog->show();
        control<QSpinBox>(dialog.get(), "SizeEdit")->setValue(30);
        auto* focus = control<QWidget>(dialog.get(), c.focus);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog->fadeState().FadeIn) << "the fade-out has started";
        EXPECT_EQ(dialog->fadeState().FadeAlpha, SettingsDialog::ButtonFadeOutStart);
        // Steps the fade by hand until the dialog closes, at most 40 times.
        for (int i = 0; i < 40 && dialog->isVisible(); ++i)
            fade::FadingDialogTestAccess{*dialog}.fadeStep();
        EXPECT_FALSE(dialog->isVisible()) << "closed once the fade-out has run down";
        EXPECT_EQ(settingsBytes(), before) << "nothing is written";
    }
}

// Return and keypad Enter press the focused button: Save writes and closes, Cancel closes without
// writing.
TEST_F(OptionsDialog, EnterPressesTheFocusedButtonAsSpaceDoes) {
    struct Case {
        const char* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool saves;
    };
    for (const Case& c : {Case{"SaveButton", Qt::Key_Return, Qt::NoModifier, true},
                          Case{"SaveButton", Qt::Key_Enter, Qt::KeypadModifier, true},
                          Case{"CancelButton", Qt::Key_Return, Qt::NoModifier, false},
                          Case{"CancelButton", Qt::Key_Enter, Qt::KeypadModifier, false}}) {
        SCOPED_TRACE(std::string(c.button) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        ::unlink(path_.c_str());
        auto dialog = open();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* button = control<QPushButton>(dialog.get(), c.button);
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
        // Keypad Enter must be sent with the keypad modifier, as it arrives from the keypad.
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_FALSE(dialog->fadeState().FadeIn) << "the fade-out has started";
        EXPECT_EQ(dialog->fadeState().FadeAlpha, SettingsDialog::ButtonFadeOutStart);
        EXPECT_EQ(settingsExist(), c.saves);
    }
}

// Each unit label must fit inside its group box and lie to the right of its number box, in a
// readable font.
TEST_F(OptionsDialog, LabelsSitInsideTheirFramesWithTheDialogsFonts) {
    auto dialog = open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Each label beside a number box: inside the box's 1-pixel frame with a
    // pixel of air, clear of its number box, its whole text in view.
    struct Case {
        const char* label;
        const char* beside;
    };
    for (const Case& c : {Case{"Label1", "AlphaEdit"}, Case{"Label2", "IntervalEdit"},
                          Case{"Label3", "DelayEdit"}}) {
        SCOPED_TRACE(c.label);
        auto* label = control<QLabel>(dialog.get(), c.label);
        const QWidget* box = label->parentWidget();
        const QRect at = label->geometry();
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        // Two pixels off the box's width: one for its frame and one of air.
        EXPECT_LE(at.x() + textWidth, box->width() - 2)
            << "text " << textWidth << " px from " << at.x() << " in a box " << box->width();
        EXPECT_GE(at.width(), textWidth);
        EXPECT_GT(at.x(), control<QWidget>(dialog.get(), c.beside)->geometry().right());
        EXPECT_GE(label->font().pointSizeF(), 6.0);
    }
}

// With two families sharing the prefix "Velix S", the typed blank keeps the search going instead
// of opening the drop-down.
TEST_F(OptionsDialog, ABlankTypedIntoTheFontListSearchesOn) {
    InstalledFont sans(QStringLiteral("Velix Sans"));
    InstalledFont serif(QStringLiteral("Velix Serif"));
    ASSERT_TRUE(sans.ok() && serif.ok());
    auto dialog = open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* fonts = control<QComboBox>(dialog.get(), "FontBox");
    QTest::keyClicks(fonts, QStringLiteral("velix se"));
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Velix Serif"));
    EXPECT_FALSE(fonts->view()->isVisible()) << "the drop-down stays closed";
    // Makes sure the drop-down is closed before the dialog is destroyed.
    fonts->hidePopup();
}

// exec() returns only after the fade-out the Cancel click starts has run to its end.
TEST_F(OptionsDialog, TheModalShowingReturnsOnceTheFadeOutHasRunDown) {
    auto* options = new SettingsDialog(path_);
    // Passing the dialog as the context means the click fires inside exec()'s event loop, once the
    // dialog is open.
    QTimer::singleShot(0, options, [options] { click(options, "CancelButton"); });
    options->exec();
    EXPECT_FALSE(options->isVisible());
    EXPECT_TRUE(options->fadeState().CloseAllowed);
    delete options;

    // The next opening starts afresh at 5.
    auto again = open();
    EXPECT_FALSE(again->fadeState().CloseAllowed);
    EXPECT_EQ(again->fadeState().FadeAlpha, 5);
}

} // namespace
} // namespace velix::settings
