// The tests' way into the forms: each form names one of these structs as its
// friend, and the struct hands out, under the form's own names, the controls
// and handlers that a test drives or reads. Nothing else reaches a form's
// private members.
//
//     DictionaryEditorTestAccess editor{*dialog};
//     editor.SpeedButton3Click();
//     EXPECT_EQ(editor.statusText(), ...);
//
// The word window's and the tray's seams are in WordWindowTestAccess.h.
#pragma once

#include "about/AboutDialog.h"
#include "dict/DictionaryEditor.h"
#include "fade/FadingDialog.h"
#include "platform/Timer.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace velix::fade {

struct FadingDialogTestAccess {
    FadingDialog& form;

    platform::Timer* FadeTimer() const { return form.FadeTimer(); }
    void FadeTimerTimer() const { form.FadeTimerTimer(); }
};

} // namespace velix::fade

namespace velix::dict {

struct DictionaryEditorTestAccess {
    DictionaryEditor& form;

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
    core::Result<bool, core::DictError> OpenDict(const QString& FileName) const {
        return form.OpenDict(FileName);
    }
    core::Status SaveDict(const QString& FileName) const { return form.SaveDict(FileName); }

    // The recovery file's timer, and what it runs when it fires.
    QTimer* recoveryTimer() const { return form.recoveryTimer_; }
    void keepRecovery() const { form.keepRecovery(); }
};

} // namespace velix::dict

namespace velix::about {

struct AboutDialogTestAccess {
    AboutDialog& form;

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
