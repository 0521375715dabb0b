#include "platform/Dialogs.h"

#include "core/AsciiText.h"
#include "core/Messages.h"
#include "platform/Text.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

namespace velix::platform {

namespace {

MessageSink& messageSink() {
    static MessageSink sink;
    return sink;
}

struct FileAnswer {
    QString fileName;
    QString chosenFilter;
};

std::deque<FileAnswer>& fileAnswers() {
    static std::deque<FileAnswer> answers;
    return answers;
}

std::deque<FileDialogRequest>& fileRequests() {
    static std::deque<FileDialogRequest> requests;
    return requests;
}

BalloonSink& balloonSink() {
    static BalloonSink sink;
    return sink;
}

std::function<void(const std::string&)>& urlSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

void present(QWidget* parent, BoxKind kind, const QString& text) {
    const QString title = fromBytes(core::text::ApplicationTitle);
    if (messageSink()) {
        messageSink()({kind, title, text});
        return;
    }
    QMessageBox box(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                    title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    execModal(&box);
}

} // namespace

QString messageTextForDisplay(std::string_view text) {
    QString shown = fromBytes(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void showMessage(QWidget* parent, std::string_view text, BoxKind kind) {
    present(parent, kind, messageTextForDisplay(text));
}

void showStandardError(QWidget* parent, std::string_view what) {
    present(parent, BoxKind::Error, messageTextForDisplay(what));
}

void runGuarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // Its what() is the library's English name for it.
        showStandardError(parent, core::text::OutOfMemoryReason);
    } catch (const std::exception& e) {
        showStandardError(parent, e.what());
    } catch (...) {
        showStandardError(parent, core::text::UnknownErrorReason);
    }
}

void setMessageSink(MessageSink sink) {
    messageSink() = std::move(sink);
}

namespace {

QuestionSink& questionSink() {
    static QuestionSink sink;
    return sink;
}

} // namespace

int askQuestion(QWidget* parent, std::string_view text,
                const std::vector<std::string_view>& buttons, int cancelButton) {
    AskedQuestion question{
        fromBytes(core::text::ApplicationTitle), messageTextForDisplay(text), {}, cancelButton};
    for (const std::string_view caption : buttons)
        question.buttons.append(fromBytes(caption));
    if (questionSink())
        return questionSink()(question);
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    // The roles place the buttons as the desktop places such answers: the
    // first one accepts, the cancel button rejects, any other (such as "do
    // not save") discards.
    std::vector<QPushButton*> pushButtons;
    for (int i = 0; i < question.buttons.size(); ++i) {
        const QMessageBox::ButtonRole role = i == cancelButton ? QMessageBox::RejectRole
                                             : i == 0          ? QMessageBox::AcceptRole
                                                               : QMessageBox::DestructiveRole;
        pushButtons.push_back(box.addButton(question.buttons[i], role));
    }
    if (!pushButtons.empty())
        box.setDefaultButton(pushButtons.front());
    if (cancelButton >= 0 && static_cast<std::size_t>(cancelButton) < pushButtons.size())
        box.setEscapeButton(pushButtons[static_cast<std::size_t>(cancelButton)]);
    execModal(&box);
    const auto chosen = std::find(pushButtons.begin(), pushButtons.end(), box.clickedButton());
    return chosen == pushButtons.end() ? cancelButton
                                       : static_cast<int>(chosen - pushButtons.begin());
}

void setQuestionSink(QuestionSink sink) {
    questionSink() = std::move(sink);
}

namespace {

// A file size as Russian file managers write it: bytes with the noun in the
// number's form, larger sizes in кБ, МБ, ГБ.
QString russianFileSize(qint64 bytes) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes >= 1024)
        return russian.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
    // The noun in the count's form (a size below 0, which the model never
    // gives, takes that of 0).
    const std::string_view unit = core::text::pluralRu(
        static_cast<std::size_t>(std::max<qint64>(bytes, 0)), core::text::ByteUnitOne,
        core::text::ByteUnitFew, core::text::ByteUnitMany);
    return russian.toString(bytes) + QLatin1Char(' ') + fromBytes(unit);
}

// Qt's file list writes sizes ("74 bytes") and dates in the system's locale,
// whatever the program's; these columns are written in Russian here. Names
// and types pass through: a type is the MIME database's name for it, in the
// program's locale (Russian, see installRussianTexts). The program's own
// dictionaries are named here as their installed MIME type names them, also
// where that type is not in the database (a portable copy, the build tree).
class RussianFileColumns : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            if (files->isDir(source))
                break;
            return russianFileSize(files->size(source));
        case TypeColumn:
            // fileName() is the text of the column asked for: the name's column.
            if (files->isDir(source) ||
                !core::endsWithAsciiText(toBytes(files->fileName(source.siblingAtColumn(0))),
                                         ".lofw"))
                break;
            return fromBytes(core::text::FileTypeDictionary);
        case DateColumn:
            return QLocale(QLocale::Russian, QLocale::Russia)
                .toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

  private:
    // The columns of QFileSystemModel: name, size, type, date modified.
    static constexpr int SizeColumn = 1;
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;
};

} // namespace

namespace {

// The file list's type names moved to QAbstractFileIconProvider in Qt 6, and
// Qt's Russian catalogue has no translation for them yet: a folder would be
// listed as "Folder". This fills in those texts and leaves every other one
// to the catalogue.
class QtCatalogueGaps : public QTranslator {
  public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        struct Gap {
            const char* source;
            std::string_view text;
        };
        static constexpr Gap gaps[] = {
            {"Folder", core::text::FileTypeFolder},  {"File Folder", core::text::FileTypeFolder},
            {"Drive", core::text::FileTypeDrive},    {"Shortcut", core::text::FileTypeShortcut},
            {"Alias", core::text::FileTypeShortcut}, {"Unknown", core::text::FileTypeUnknown},
        };
        for (const Gap& gap : gaps) {
            if (qstrcmp(sourceText, gap.source) == 0)
                return fromBytes(gap.text);
        }
        return {};
    }
};

} // namespace

void installRussianTexts() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // qtbase holds every text of Qt's widgets and dialogs; Qt's other
    // catalogues cover modules the program does not use.
    static QTranslator qtTexts;
    if (qtTexts.isEmpty() && qtTexts.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // Installed last, so asked first.
    static QtCatalogueGaps gaps;
    static const bool installed = QCoreApplication::installTranslator(&gaps);
    (void)installed;
}

namespace {

// The filter a dialog opens with: the one asked for, else the first.
QString openingFilter(const FileDialogRequest& request) {
    if (!request.selectedFilter.isEmpty())
        return request.selectedFilter;
    return request.filter.section(QStringLiteral(";;"), 0, 0);
}

// The extension of a filter's first pattern ("csv" for "Таблицы (*.csv
// *.tsv)"); empty for a pattern such as "*".
QString filterSuffix(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString patterns =
        open < 0 ? filter : filter.mid(open + 1).section(QLatin1Char(')'), 0, 0);
    const QString first = patterns.simplified().section(QLatin1Char(' '), 0, 0);
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = first.mid(2);
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString()
                                                                                  : suffix;
}

} // namespace

QString askFileName(QWidget* parent, const FileDialogRequest& request, QString* chosenFilter) {
    if (!fileAnswers().empty()) {
        fileRequests().push_back(request);
        FileAnswer answer = fileAnswers().front();
        fileAnswers().pop_front();
        if (chosenFilter)
            *chosenFilter =
                answer.chosenFilter.isEmpty() ? openingFilter(request) : answer.chosenFilter;
        return answer.fileName;
    }
    QFileDialog dialog(parent, request.title, request.directory, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new RussianFileColumns(&dialog));
    // Size, type and date as wide as their texts, the name taking the rest:
    // Qt's fixed widths cut the Russian texts ("17.12.2…6 11:24").
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const auto useSuffixOf = [&dialog, &request](const QString& filter) {
        const QString suffix = request.save ? filterSuffix(filter) : QString();
        dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
    };
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    useSuffixOf(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
    if (request.save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    execModal(&dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

void queueFileDialogAnswer(QString fileName, QString chosenFilter) {
    fileAnswers().push_back({std::move(fileName), std::move(chosenFilter)});
}

const std::deque<FileDialogRequest>& fileDialogRequests() {
    return fileRequests();
}

void clearFileDialogSeam() {
    fileAnswers().clear();
    fileRequests().clear();
}

namespace {

// Dialogs in their modal runs, oldest first.
std::vector<QPointer<QWidget>>& modalRuns() {
    static std::vector<QPointer<QWidget>> runs;
    return runs;
}

// The newest dialog in its modal run, or null.
QWidget* newestRun() {
    const auto& runs = modalRuns();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        if (!run->isNull())
            return *run;
    return nullptr;
}

// Whether window is a dialog whose run a newer dialog's run blocks.
bool blockedByNewerRun(const QWidget* window) {
    const auto& runs = modalRuns();
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        if (runs[i] == window)
            return true;
    return false;
}

// While a newer dialog runs, the older ones take no input and cannot be
// closed, as with an application-modal run; the tray icon is not a dialog and
// so stays usable.
class OlderDialogsBlocker : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::ShortcutOverride:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !blockedByNewerRun(widget->window()))
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the focused control's own key, so that no shortcut of
            // the blocked window acts on it; the key press that follows is
            // then dropped like any other.
            event->accept();
            return true;
        case QEvent::WindowActivate:
            // A window manager raises and focuses a window that is clicked,
            // and without one Qt focuses it: the dialog that blocks it comes
            // back on top with the focus, so that it is never hidden behind
            // the window it blocks.
            if (widget->isWindow())
                QTimer::singleShot(0, widget, [] {
                    if (QWidget* newest = newestRun()) {
                        newest->raise();
                        newest->activateWindow();
                    }
                });
            return false;
        default:
            event->ignore(); // a close request that is not let through
            return true;
        }
    }
};

} // namespace

void execModal(QDialog* dialog) {
    static OlderDialogsBlocker* blocker = [] {
        auto* filter = new OlderDialogsBlocker(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)blocker;
    // The window that had the focus gets it back when the dialog has closed:
    // without a window manager nothing else gives it back, and typing would
    // go nowhere.
    QPointer<QWidget> opener = QApplication::activeWindow();
    if (opener == nullptr && dialog->parentWidget() != nullptr)
        opener = dialog->parentWidget()->window();
    dialog->setWindowModality(Qt::WindowModal);
    modalRuns().push_back(dialog);
    dialog->exec();
    auto& runs = modalRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), QPointer<QWidget>(dialog)), runs.end());
    runs.erase(std::remove(runs.begin(), runs.end(), QPointer<QWidget>()), runs.end());
    // A dialog that is still blocked by a newer one (the opener of a box shown
    // from the tray over it) does not take the focus from that one.
    if (opener == nullptr || !opener->isVisible() || blockedByNewerRun(opener))
        opener = newestRun();
    if (opener != nullptr && opener != dialog)
        opener->activateWindow();
}

void showTrayBalloon(QSystemTrayIcon* icon, const QString& title, const QString& text,
                     int timeoutMs) {
    if (balloonSink()) {
        balloonSink()(icon, title, text);
        return;
    }
    // Qt shows balloons through the notification service exactly when a
    // StatusNotifier watcher serves its tray icon.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const bool throughNotifications =
        bus != nullptr &&
        bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
    icon->showMessage(title, throughNotifications ? text.toHtmlEscaped() : text,
                      QSystemTrayIcon::Information, timeoutMs);
}

void openUrl(const std::string& url) {
    if (urlSink()) {
        urlSink()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(fromBytes(url)));
}

void setBalloonSink(BalloonSink sink) {
    balloonSink() = std::move(sink);
}

void setUrlSink(std::function<void(const std::string&)> sink) {
    urlSink() = std::move(sink);
}

} // namespace velix::platform
