// The tests' way into the forms: each form names one of these structs as its
// friend, and the struct hands out, under the form's own names, the controls
// and handlers that a test drives or reads. Nothing else reaches a form's
// private members.
//
//     TDictTestAccess editor{*dialog};
//     editor.SpeedButton3Click();
//     EXPECT_EQ(editor.statusText(), ...);
//
// The word window's seam is in MainUnitTestAccess.h.
#pragma once

#include "about/AboutUnit.h"
#include "dict/DictUnit.h"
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

namespace velix::fade {

struct FadingDialogTestAccess {
    FadingDialog& form;

    platform::Timer* FadeTimer() const { return form.FadeTimer(); }
    void FadeTimerTimer() const { form.FadeTimerTimer(); }
};

} // namespace velix::fade

namespace velix::dict {

struct TDictTestAccess {
    TDict& form;

    DictGridView* StringGrid() const { return form.StringGrid(); }
    QString statusText() const { return form.statusText(); }
    QString shownStatusText() const { return form.shownStatusText(); }
    QString currentFileName() const { return form.currentFileName(); }

    void NewtemClick() const { form.NewtemClick(); }
    void OpenItemClick() const { form.OpenItemClick(); }
    void SaveItemClick() const { form.SaveItemClick(); }
    void SaveAsItemClick() const { form.SaveAsItemClick(); }
    void InsertItemClick() const { form.InsertItemClick(); }
    void DeleteItemClick() const { form.DeleteItemClick(); }
    void OpenButtonClick() const { form.OpenButtonClick(); }
    void SpeedButton3Click() const { form.SpeedButton3Click(); }
    void DeleteButtonClick() const { form.DeleteButtonClick(); }
    void ExitButtonClick() const { form.ExitButtonClick(); }

    platform::Timer* FadeTimer() const { return fade::FadingDialogTestAccess{form}.FadeTimer(); }
    void FadeTimerTimer() const { fade::FadingDialogTestAccess{form}.FadeTimerTimer(); }
    Result<bool, DictError> OpenDict(const QString& FileName) const {
        return form.OpenDict(FileName);
    }
    Status SaveDict(const QString& FileName) const { return form.SaveDict(FileName); }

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

struct TAboutBoxTestAccess {
    TAboutBox& form;

    QGroupBox* Box() const { return form.Box; }
    QLabel* VersionLabel() const { return form.VersionLabel; }
    QLabel* InfoLabel() const { return form.InfoLabel; }
    QLabel* CopyLabel() const { return form.CopyLabel; }
    QLabel* UrlLabel() const { return form.UrlLabel; }
    QPushButton* OkButton() const { return form.OkButton; }
    bool ownTaskBarButton() const { return form.ownTaskBarButton_; }
    // The update check has been started and its answer has not come yet.
    bool updateCheckRunning() const {
        return form.updateFetch_ != nullptr && form.updateFetch_->running();
    }

    platform::Timer* FadeTimer() const { return fade::FadingDialogTestAccess{form}.FadeTimer(); }
    void FadeTimerTimer() const { fade::FadingDialogTestAccess{form}.FadeTimerTimer(); }
};

} // namespace velix::about
