// Qt's file dialog as the program shows it: Russian captions from Qt's
// catalogue, and sizes, types and dates in Russian rather than in the
// system's locale.
#include "platform/Dialogs.h"

#include "support/DictBytes.h"
#include "support/TestFiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace velix::platform {
namespace {

bool hasLatinLetter(const QString& text) {
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

struct Seen {
    std::map<QString, QStringList> rows; // by file name: every column's text
    QStringList headers;
    QStringList buttons;
};

TEST(FileDialog, SizesTypesDatesAndCaptionsAreRussian) {
    velix::testing::TempDir dir("velix-filedialog");
    ASSERT_TRUE(dir.valid());
    // A dictionary of 74 bytes: a type the MIME database here does not know,
    // named as the program's installed MIME type names it.
    std::string dictionary = velix::testing::scramble(velix::testing::Preamble);
    while (dictionary.size() < 74)
        dictionary += velix::testing::scramble("w#t\n\r");
    dictionary.resize(74);
    velix::testing::writeRaw(dir.path() / "words.lofw", dictionary);
    // Sizes in bytes take the noun's form for their number.
    const std::map<QString, int> sizes = {{"1.lofw", 1},     {"3.lofw", 3},      {"11.lofw", 11},
                                          {"12.lofw", 12},   {"21.lofw", 21},    {"22.lofw", 22},
                                          {"111.lofw", 111}, {"2048.lofw", 2048}};
    for (const auto& [name, size] : sizes)
        velix::testing::writeRaw(dir.path() / name.toStdString(), std::string(size, 'x'));
    // A folder's type is a text of Qt's own that its catalogue lacks.
    std::filesystem::create_directory(dir.path() / "словари");

    const QLocale before;
    installRussianTexts();
    clearFileDialogSeam();
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no file dialog opened";
        auto* view = dialog->findChild<QTreeView*>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        // The list fills in the background; wait for the file and its type.
        const auto ready = [&] {
            const int count = model->rowCount(view->rootIndex());
            for (int row = 0; row < count; ++row)
                if (model->index(row, 2, view->rootIndex()).data().toString().isEmpty())
                    return false;
            return count == 10;
        };
        for (int i = 0; i < 500 && !ready(); ++i)
            QTest::qWait(20);
        const int columns = model->columnCount(view->rootIndex());
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList cells;
            for (int column = 0; column < columns; ++column)
                cells.append(model->index(row, column, view->rootIndex()).data().toString());
            seen.rows[cells.front()] = cells;
        }
        for (int column = 0; column < columns; ++column)
            seen.headers.append(model->headerData(column, Qt::Horizontal).toString());
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible())
                seen.buttons.append(button->text());
        dialog->reject();
    });
    FileDialogRequest request;
    request.directory = QString::fromStdString(dir.path().string());
    request.filter = QStringLiteral("Файл словаря (*.lofw)");
    EXPECT_TRUE(askFileName(nullptr, request).isEmpty());
    QLocale::setDefault(before);

    ASSERT_EQ(seen.rows.count(QStringLiteral("words.lofw")), 1u);
    const QStringList& words = seen.rows[QStringLiteral("words.lofw")];
    ASSERT_EQ(words.size(), 4);
    EXPECT_EQ(words[1], QStringLiteral("74 байта"));
    EXPECT_EQ(words[2], QStringLiteral("Словарь Velix"));
    EXPECT_FALSE(words[3].isEmpty());
    EXPECT_FALSE(hasLatinLetter(words[3])) << words[3].toStdString();
    const std::map<QString, QString> sizeTexts = {
        {"1.lofw", "1 байт"},     {"3.lofw", "3 байта"},   {"11.lofw", "11 байт"},
        {"12.lofw", "12 байт"},   {"21.lofw", "21 байт"},  {"22.lofw", "22 байта"},
        {"111.lofw", "111 байт"}, {"2048.lofw", "2,00 кБ"}};
    for (const auto& [name, text] : sizeTexts)
        EXPECT_EQ(seen.rows[name].value(1), text) << name.toStdString();
    EXPECT_EQ(seen.rows[QStringLiteral("словари")].value(2), QStringLiteral("Папка"));
    for (const QString& header : seen.headers)
        EXPECT_FALSE(hasLatinLetter(header)) << header.toStdString();
    EXPECT_FALSE(seen.buttons.isEmpty());
    for (const QString& button : seen.buttons)
        EXPECT_FALSE(hasLatinLetter(button)) << button.toStdString();
}

TEST(FileDialog, SaveDialogReportsTheChosenFilterAndTakesItsExtension) {
    velix::testing::TempDir dir("velix-filedialog");
    ASSERT_TRUE(dir.valid());
    const QString folder = QString::fromStdString(dir.path().string());
    const QString own = QStringLiteral("Файл словаря (*.lofw)");
    const QString tables = QStringLiteral("Таблицы (*.csv *.tsv *.txt)");
    clearFileDialogSeam();
    struct SaveSeen {
        QString openedWith;
        QString suffixBefore;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no file dialog opened";
        seen.openedWith = dialog->selectedNameFilter();
        seen.suffixBefore = dialog->defaultSuffix();
        // The person picks the next filter in the list with the keyboard and
        // types a name without an extension.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("words"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    FileDialogRequest request;
    request.save = true;
    request.directory = folder;
    request.filter = own + QStringLiteral(";;") + tables;
    request.defaultSuffix = QStringLiteral("lofw");
    QString chosen;
    const QString answer = askFileName(nullptr, request, &chosen);
    EXPECT_EQ(seen.openedWith, own);
    EXPECT_EQ(seen.suffixBefore, QStringLiteral("lofw"));
    EXPECT_EQ(chosen, tables);
    EXPECT_EQ(answer, folder + QStringLiteral("/words.csv"));

    // Opened with a filter asked for; the seam reports that one when the
    // answer names none.
    request.selectedFilter = tables;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.openedWith = dialog->selectedNameFilter();
        seen.suffixBefore = dialog->defaultSuffix();
        dialog->reject();
    });
    EXPECT_TRUE(askFileName(nullptr, request, &chosen).isEmpty());
    EXPECT_EQ(seen.openedWith, tables);
    EXPECT_EQ(seen.suffixBefore, QStringLiteral("csv"));
    queueFileDialogAnswer(QStringLiteral("x"));
    EXPECT_EQ(askFileName(nullptr, request, &chosen), QStringLiteral("x"));
    EXPECT_EQ(chosen, tables);
    queueFileDialogAnswer(QStringLiteral("y"), own);
    EXPECT_EQ(askFileName(nullptr, request, &chosen), QStringLiteral("y"));
    EXPECT_EQ(chosen, own);
    clearFileDialogSeam();
}

} // namespace
} // namespace velix::platform
