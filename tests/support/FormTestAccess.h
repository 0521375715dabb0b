// The tests' way into the forms: each form names one of these structs as its
// friend, and the struct hands out, under the form's own names, the controls
// and handlers that a test drives or reads. Nothing else reaches a form's
// private members.
//
//     DictionaryEditorTestAccess editor{*dialog};
//     editor.clickSaveButton();
//     EXPECT_EQ(editor.statusText(), ...);
//
// The word window's and the tray's seams are in WordWindowTestAccess.h.
#pragma once

#include "about/AboutDialog.h"
#include "dict/DictionaryEditor.h"
#include "dict/ImportPreviewDialog.h"
#include "fade/FadingDialog.h"
#include "platform/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace velix::fade {

struct FadingDialogTestAccess {
    FadingDialog& form;

    platform::Timer* fadeTimer() const { return form.fadeTimer(); }
    void fadeStep() const { form.fadeStep(); }
};

} // namespace velix::fade

namespace velix::dict {

struct DictionaryEditorTestAccess {
    DictionaryEditor& form;

    DictGridView* grid() const { return form.grid(); }
    QString statusText() const { return form.statusText(); }
    QString shownStatusText() const { return form.shownStatusText(); }
    QString currentFileName() const { return form.currentFileName(); }

    void newDictionary() const { form.newDictionary(); }
    void openDictionary() const { form.openDictionary(); }
    void save() const { form.save(); }
    void saveAs() const { form.saveAs(); }
    void insertRow() const { form.insertRow(); }
    void deleteRows() const { form.deleteRows(); }
    void clickOpenButton() const { clickButton("OpenButton"); }
    void clickSaveButton() const { clickButton("SaveButton"); }
    void clickDeleteButton() const { clickButton("DeleteButton"); }
    void clickExitButton() const { clickButton("ExitButton"); }

    // A tool button's click, which runs the command it stands for.
    void clickButton(const char* name) const {
        form.findChild<QToolButton*>(QString::fromLatin1(name))->click();
    }

    platform::Timer* fadeTimer() const { return fade::FadingDialogTestAccess{form}.fadeTimer(); }
    void fadeStep() const { fade::FadingDialogTestAccess{form}.fadeStep(); }
    core::Result<bool, core::DictError> openDictionaryFile(const QString& FileName) const {
        return form.openDictionaryFile(FileName);
    }
    core::Status saveDictionaryFile(const QString& FileName) const {
        return form.saveDictionaryFile(FileName);
    }

    // The recovery file's timer, and what it runs when it fires.
    QTimer* recoveryTimer() const { return form.recoveryTimer_; }
    void keepRecovery() const { form.keepRecovery(); }
};

struct ImportPreviewDialogTestAccess {
    ImportPreviewDialog& form;

    QComboBox* separatorBox() const { return form.separatorBox; }
    QLineEdit* otherSeparatorEdit() const { return form.otherSeparatorEdit; }
    QComboBox* encodingBox() const { return form.encodingBox; }
    QCheckBox* headerRowBox() const { return form.headerRowBox; }
    QCheckBox* ankiBox() const { return form.ankiBox; }
    QComboBox* wordColumnBox() const { return form.wordColumnBox; }
    QComboBox* translationColumnBox() const { return form.translationColumnBox; }
    QTableView* linesView() const { return form.linesView; }
    QLabel* accountLabel() const { return form.accountLabel; }
    QPushButton* takeButton() const { return form.takeButton; }
};

} // namespace velix::dict

namespace velix::about {

struct AboutDialogTestAccess {
    AboutDialog& form;

    QGroupBox* Box() const { return form.box_; }
    QLabel* VersionLabel() const { return form.versionLabel_; }
    QLabel* InfoLabel() const { return form.infoLabel_; }
    QLabel* CopyLabel() const { return form.copyLabel_; }
    QLabel* UrlLabel() const { return form.linkLabel_; }
    QPushButton* OkButton() const { return form.okButton_; }
    bool ownTaskBarButton() const { return form.ownTaskBarButton_; }
    // The update check has been started and its answer has not come yet.
    bool updateCheckRunning() const {
        return form.updateFetch_ != nullptr && form.updateFetch_->running();
    }

    platform::Timer* fadeTimer() const { return fade::FadingDialogTestAccess{form}.fadeTimer(); }
    void fadeStep() const { fade::FadingDialogTestAccess{form}.fadeStep(); }
};

} // namespace velix::about
