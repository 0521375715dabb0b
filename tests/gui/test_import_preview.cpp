// The import preview on the offscreen platform: the guesses pre-selected,
// every choice made by keyboard and redrawn at once, Enter taking what is
// shown and Escape nothing, every control reachable with Tab, and KVTML with
// its languages only.
#include "dict/ImportPreviewDialog.h"

#include "core/ImportGuess.h"
#include "core/KvtmlFormat.h"
#include "dict/PreviewLinesModel.h"
#include "support/FormTestAccess.h"
#include "support/QtText.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velix::dict {
namespace {

using core::DictRow;
using core::FileFormat;
using Rows = std::vector<DictRow>;

std::string fixtureBytes(const char* name) {
    const velix::testing::TempDir dir("velix-import-preview");
    return velix::testing::readRaw(velix::testing::copyFixture(name, dir.path()));
}

class ImportPreviewTest : public ::testing::Test {
  public:
    ImportPreviewDialog& open(std::string bytes, FileFormat format,
                              const char* name = "words.csv") {
        bytes_ = std::move(bytes);
        dialog = std::make_unique<ImportPreviewDialog>(
            bytes_, format, core::guessImportOptions(bytes_, format), QString::fromUtf8(name));
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }

    ImportPreviewDialogTestAccess form() const { return {*dialog}; }
    QAbstractItemModel* lines() const { return form().linesView()->model(); }
    QString cell(int row, int column) const {
        return lines()->data(lines()->index(row, column)).toString();
    }
    QString title(int column) const {
        return lines()->headerData(column, Qt::Horizontal).toString();
    }
    QString account() const { return form().accountLabel()->text(); }

    // The key goes to whatever has the focus, as a person's would.
    static void key(Qt::Key keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, keyCode, modifiers);
    }
    // Tabs forward until widget has the focus; false if it never does.
    static bool tabTo(QWidget* widget) {
        for (int i = 0; i < 20 && QApplication::focusWidget() != widget; ++i)
            key(Qt::Key_Tab);
        return QApplication::focusWidget() == widget;
    }

    std::string bytes_;
    std::unique_ptr<ImportPreviewDialog> dialog;
};

TEST_F(ImportPreviewTest, OpensWithTheGuessesAndTheFirstLines) {
    open(fixtureBytes("table_libreoffice.csv"), FileFormat::Table, "table_libreoffice.csv");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Импорт: table_libreoffice.csv"));
    EXPECT_EQ(form().separatorBox()->currentText(), QStringLiteral("Запятая ,"));
    EXPECT_FALSE(form().otherSeparatorEdit()->isEnabled());
    EXPECT_EQ(form().encodingBox()->currentText(), QStringLiteral("UTF-8"));
    EXPECT_FALSE(form().headerRowBox()->isChecked());
    EXPECT_FALSE(form().ankiBox()->isChecked());
    EXPECT_EQ(form().wordColumnBox()->currentText(), QStringLiteral("Столбец 1"));
    EXPECT_EQ(form().translationColumnBox()->currentText(), QStringLiteral("Столбец 2"));
    ASSERT_EQ(lines()->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), QStringLiteral("cat; tomcat"));
    EXPECT_EQ(title(0), QStringLiteral("Слово"));
    EXPECT_EQ(title(1), QStringLiteral("Перевод"));
    EXPECT_EQ(lines()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(account(), QStringLiteral("Будет импортировано 4 строки"));
    EXPECT_TRUE(form().takeButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form().separatorBox());
    EXPECT_EQ(form().accountLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ImportPreviewTest, ASeparatorChangedByKeyboardRedrawsAtOnceAndEnterTakesIt) {
    open(fixtureBytes("table_libreoffice.csv"), FileFormat::Table);
    // Up from "Запятая ," is "Точка с запятой ;".
    key(Qt::Key_Up);
    EXPECT_EQ(form().separatorBox()->currentText(), QStringLiteral("Точка с запятой ;"));
    EXPECT_EQ(dialog->options().separator, ';');
    EXPECT_EQ(cell(0, 0), QStringLiteral("кот,cat"));
    EXPECT_EQ(cell(0, 1), QStringLiteral(" tomcat"));
    EXPECT_EQ(account(), QStringLiteral("Будет импортировано 4 строки"));
    // And back.
    key(Qt::Key_Down);
    EXPECT_EQ(cell(0, 0), QStringLiteral("кот"));

    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const core::Import taken = dialog->takeImport();
    ASSERT_EQ(taken.rows.size(), 4u);
    EXPECT_EQ(taken.rows[0], (DictRow{"кот,cat", " tomcat"}));
    EXPECT_EQ(taken.separator, ';');
}

TEST_F(ImportPreviewTest, EscapeTakesNothing) {
    open(fixtureBytes("table_libreoffice.csv"), FileFormat::Table);
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ImportPreviewTest, EveryChoiceIsReachedWithTabAndMadeByKeyboard) {
    // KOI8-R bytes of "слово;перевод", "кот;cat", "дом;house": the encoding
    // and the header row guessed.
    const std::string koi8r = "\xD3\xCC\xCF\xD7\xCF;\xD0\xC5\xD2\xC5\xD7\xCF\xC4\n"
                              "\xCB\xCF\xD4;cat\n\xC4\xCF\xCD;house\n";
    open(koi8r, FileFormat::Table);
    EXPECT_EQ(form().encodingBox()->currentText(), QStringLiteral("KOI8-R"));
    EXPECT_TRUE(form().headerRowBox()->isChecked());
    EXPECT_EQ(cell(0, 0), QStringLiteral("кот"));

    // Encoding: Windows-1251 is one up; the letters change at once.
    ASSERT_TRUE(tabTo(form().encodingBox()));
    key(Qt::Key_Up);
    EXPECT_EQ(dialog->options().encoding, core::SourceEncoding::Windows1251);
    EXPECT_EQ(cell(0, 0), QStringLiteral("ЛПФ"));
    key(Qt::Key_Down);
    EXPECT_EQ(cell(0, 0), QStringLiteral("кот"));

    // The header row, with the space bar: off and on again.
    ASSERT_TRUE(tabTo(form().headerRowBox()));
    key(Qt::Key_Space);
    EXPECT_FALSE(dialog->options().headerRow);
    EXPECT_EQ(cell(0, 0), QStringLiteral("слово"));
    EXPECT_EQ(account(), QStringLiteral("Будет импортировано 3 строки (кодировка KOI8-R)"));
    key(Qt::Key_Space);
    EXPECT_EQ(title(0), QStringLiteral("Слово: слово"));
    EXPECT_EQ(account(), QStringLiteral("Будет импортировано 2 строки (кодировка KOI8-R)"));

    // Anki's rules.
    ASSERT_TRUE(tabTo(form().ankiBox()));
    key(Qt::Key_Space);
    EXPECT_TRUE(dialog->options().anki);

    // The columns: the translation as the word and the word as the
    // translation.
    ASSERT_TRUE(tabTo(form().wordColumnBox()));
    key(Qt::Key_Down);
    ASSERT_TRUE(tabTo(form().translationColumnBox()));
    key(Qt::Key_Up);
    EXPECT_EQ(dialog->options().wordColumn, 1u);
    EXPECT_EQ(dialog->options().translationColumn, 0u);
    EXPECT_EQ(title(0), QStringLiteral("Перевод: слово"));

    // The grid, then the buttons.
    ASSERT_TRUE(tabTo(form().linesView()));
    ASSERT_TRUE(tabTo(form().takeButton()));
    key(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->takeImport().rows, (Rows{{"cat", "кот"}, {"house", "дом"}}));
}

TEST_F(ImportPreviewTest, AnotherSeparatorIsTyped) {
    open("a:b;c\nd:e\n", FileFormat::Table);
    ASSERT_EQ(dialog->options().separator, ';');
    form().separatorBox()->setFocus();
    key(Qt::Key_End); // "Другой:"
    EXPECT_TRUE(form().otherSeparatorEdit()->isEnabled());
    ASSERT_TRUE(tabTo(form().otherSeparatorEdit()));
    QTest::keyClicks(form().otherSeparatorEdit(), QStringLiteral(":"));
    EXPECT_EQ(dialog->options().separator, ':');
    EXPECT_EQ(cell(0, 1), QStringLiteral("b;c"));
    // A quote is no separator, and cannot be typed.
    QTest::keyClick(form().otherSeparatorEdit(), Qt::Key_Backspace);
    QTest::keyClicks(form().otherSeparatorEdit(), QStringLiteral("\""));
    EXPECT_TRUE(form().otherSeparatorEdit()->text().isEmpty());
    EXPECT_EQ(dialog->options().separator, ':');
}

TEST_F(ImportPreviewTest, AnkisRulesChosenForAnOldExport) {
    open(fixtureBytes("table_anki_old.txt"), FileFormat::Table, "table_anki_old.txt");
    EXPECT_FALSE(form().ankiBox()->isChecked());
    EXPECT_EQ(cell(0, 1), QStringLiteral("<div>run</div><div>jog</div>"));
    form().ankiBox()->setFocus();
    key(Qt::Key_Space);
    EXPECT_EQ(cell(0, 1), QStringLiteral("run jog"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("# Глава 2\t<b>chapter</b>\t"));
    EXPECT_EQ(lines()->data(lines()->index(2, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("пропущена: комментарий"));
    EXPECT_EQ(account(),
              QStringLiteral("Будет импортировано 3 строки; пропущено 1: комментарий; в 2 строках "
                             "больше двух столбцов, взяты первые два"));
}

TEST_F(ImportPreviewTest, TheSameColumnTwiceOrNoRowTakesNothing) {
    open("w,t\n", FileFormat::Table);
    form().translationColumnBox()->setCurrentIndex(0);
    EXPECT_EQ(account(), QStringLiteral("Слово и перевод взяты из одного столбца"));
    EXPECT_FALSE(form().takeButton()->isEnabled());
    form().translationColumnBox()->setCurrentIndex(1);
    EXPECT_TRUE(form().takeButton()->isEnabled());
    // A separator that splits nothing.
    form().separatorBox()->setCurrentIndex(0);
    EXPECT_FALSE(form().takeButton()->isEnabled());
    EXPECT_EQ(account(), QStringLiteral("Не удалось импортировать words.csv: в файле нет ни одной "
                                        "строки для словаря; пропущено 1: нет перевода"));
    key(Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ImportPreviewTest, KvtmlOffersItsLanguagesOnly) {
    open(fixtureBytes("vocab_three.kvtml"), FileFormat::Kvtml, "vocab_three.kvtml");
    for (QWidget* tableOnly : std::initializer_list<QWidget*>{
             form().separatorBox(), form().otherSeparatorEdit(), form().encodingBox(),
             form().headerRowBox(), form().ankiBox()})
        EXPECT_FALSE(tableOnly->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form().wordColumnBox());
    QStringList languages;
    for (int i = 0; i < form().wordColumnBox()->count(); ++i)
        languages << form().wordColumnBox()->itemText(i);
    EXPECT_EQ(languages, (QStringList{QStringLiteral("Столбец 1: English"),
                                      QStringLiteral("Столбец 2: Русский"),
                                      QStringLiteral("Столбец 3: Deutsch")}));
    EXPECT_EQ(title(2), QStringLiteral("Deutsch"));
    key(Qt::Key_End);
    EXPECT_EQ(title(2), QStringLiteral("Слово: Deutsch"));
    EXPECT_EQ(account(), QStringLiteral("Будет импортировано 2 строки; пропущено 1: нет перевода"));
    key(Qt::Key_Return);
    const core::Import taken = dialog->takeImport();
    EXPECT_EQ(taken.rows, (Rows{{"Haus", "дом"}, {"Katze", "кошка & кот"}}));
    EXPECT_EQ(taken.columnNames, (DictRow{"Deutsch", "Русский"}));
}

} // namespace
} // namespace velix::dict
