#pragma once
// Message boxes, the standard error box, file dialogs and the URL opener, each
// with a seam so that tests can answer instead of a person.
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QSystemTrayIcon;
class QWidget;

namespace velix::platform {

enum class BoxKind { Information, Error };

// Shows text as plain text (never as markup); a lone CR is a line break.
// Blocks until the user closes the box.
void showMessage(QWidget* parent, std::string_view text, BoxKind kind = BoxKind::Information);

// The framework's standard error box: what a failed handler reports.
void showStandardError(QWidget* parent, std::string_view what);

// Runs a handler; an exception it throws ends the handler, is shown in the
// standard error box and the program goes on. A lack of memory is told in
// Russian, not by the library's English name for std::bad_alloc.
void runGuarded(QWidget* parent, const std::function<void()>& handler);

// Turns lone CRs (and CR LF pairs) into the line breaks a label understands.
QString messageTextForDisplay(std::string_view text);

// Test seam: while set, message boxes are recorded here instead of shown.
struct ShownMessage {
    BoxKind kind;
    QString title;
    QString text;
};
using MessageSink = std::function<void(const ShownMessage&)>;
void setMessageSink(MessageSink sink);

// A question with two or three answers, one button each, captioned in the
// order given; the first is the default (Enter). Shown as plain text, modal
// to parent's window. Returns the number of the button chosen (0-based);
// Escape, the close box and a box left unanswered (the program ending while
// it is up) give cancelButton.
int askQuestion(QWidget* parent, std::string_view text,
                const std::vector<std::string_view>& buttons, int cancelButton);

// Test seam: while set, questions go here instead of a box, and its result is
// the answer.
struct AskedQuestion {
    QString title;
    QString text;
    QStringList buttons;
    int cancelButton;
};
using QuestionSink = std::function<int(const AskedQuestion&)>;
void setQuestionSink(QuestionSink sink);

// File dialogs. An empty result means the user cancelled.
struct FileDialogRequest {
    bool save = false;
    QString title;
    // Filters separated by ";;", e.g. "Таблицы (*.csv *.tsv);;Все (*)".
    QString filter;
    QString defaultSuffix;
    QString directory;
    // The filter chosen when the dialog opens; empty: the first one.
    QString selectedFilter;
};
// chosenFilter, when given, receives the filter in force when the user
// confirmed. In a save dialog a name typed without an extension takes that of
// the chosen filter's first pattern (defaultSuffix where the filter has none).
QString askFileName(QWidget* parent, const FileDialogRequest& request,
                    QString* chosenFilter = nullptr);
// Makes what Qt's own dialogs show Russian: their captions and buttons from
// Qt's catalogue (where its translation is installed), and sizes, dates and
// file types in the Russian locale rather than the system's. Called once the
// application object exists.
void installRussianTexts();
// Test seam: while answers are queued, askFileName takes the next one (and
// records the request) instead of showing a dialog. chosenFilter is the filter
// the answer reports; empty: the one the dialog would open with.
void queueFileDialogAnswer(QString fileName, QString chosenFilter = {});
const std::deque<FileDialogRequest>& fileDialogRequests();
void clearFileDialogSeam();

// Runs a dialog modally, but modal to its own window (and its parent) only:
// an application-modal run would also block the tray icon, whose menu must
// stay usable while a dialog is open. Dialogs already in their own runs take
// no input until the newer one has closed.
void execModal(QDialog* dialog);

// Shows a balloon of the tray icon with its text as plain text. Qt's own
// balloon never reads markup; where the desktop's notification service shows
// it (a StatusNotifier tray), the text is escaped, since that service renders
// markup in a notification's body.
void showTrayBalloon(QSystemTrayIcon* icon, const QString& title, const QString& text,
                     int timeoutMs);
// Test seam: while set, balloons go here instead of the screen.
using BalloonSink =
    std::function<void(QSystemTrayIcon* icon, const QString& title, const QString& text)>;
void setBalloonSink(BalloonSink sink);

// Opens an address in the default web browser; the result is not reported.
void openUrl(const std::string& url);
// Test seam: while set, addresses go here instead of the browser.
void setUrlSink(std::function<void(const std::string&)> sink);

} // namespace velix::platform
