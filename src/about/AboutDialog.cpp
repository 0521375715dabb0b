#include "about/AboutDialog.h"

#include "ui_AboutDialog.h"

#include "about/UpdateFetch.h"
#include "core/Messages.h"
#include "core/UpdateCheck.h"
#include "core/Version.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTextLayout>

#include <string>
#include <string_view>

namespace velix::about {

namespace {

using platform::fromBytes;
using platform::toBytes;

constexpr int BalloonTimeoutMs = 3000;
constexpr int VersionFontPixels = 45;
constexpr int TextFontPixels = 13;
// An update notice keeps this far from the box's sides, and takes at most
// this many lines.
constexpr int NoticeMarginPixels = 12;
constexpr int MaxNoticeLines = 3;

// Georgia at a character height in pixels; where it is missing, a face with
// the same metrics, then any serif face.
QFont designFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Georgia"), QStringLiteral("Gelasio"),
                      QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelHeight);
    return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The labels size themselves to their caption.
void setCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->adjustSize();
}

QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// text as it fits in width with font: unchanged when it does, else in lines
// broken at blanks where it can and anywhere in a word longer than a line
// (the blanks at a break are dropped); of more than maxLines, the last is cut
// with "…".
QString wrapToWidth(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] = withoutTrailingBlanks(lines[i]);
    return lines.join(QLatin1Char('\n'));
}

void setFontStyle(QLabel* label, bool underline) {
    QFont font = label->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(underline);
    label->setFont(font);
}

} // namespace

AboutDialog::AboutDialog(QSystemTrayIcon* trayIcon, bool ownTaskBarButton, UpdateSource source,
                         QWidget* parent)
    : fade::FadingDialog(parent, CloseRequestFadeOutStart,
                         fade::FadingDialog::EscapeKey::ClosesLikeTheCloseBox),
      ui_(std::make_unique<Ui::AboutDialog>()), trayIcon_(trayIcon), source_(std::move(source)),
      ownTaskBarButton_(ownTaskBarButton) {
    ui_->setupUi(this);
    box_ = ui_->Box;
    versionLabel_ = ui_->VersionLabel;
    infoLabel_ = ui_->InfoLabel;
    copyLabel_ = ui_->CopyLabel;
    linkLabel_ = ui_->UrlLabel;
    okButton_ = ui_->OkButton;
    applyDesign();

    connect(okButton_, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { closeBox(); }); });
    linkLabel_->installEventFilter(this);

    startShowing();
    if (!ownTaskBarButton_)
        platform::keepOutOfTaskBar(this);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::applyDesign() {
    // A dialog frame: fixed size, a close box and nothing else. Opened from the
    // tray it is a window of its own, with its own task-bar button.
    setWindowFlags((ownTaskBarButton_ ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(301, 157);
    setWindowTitle(fromBytes(core::text::AboutCaption));

    versionLabel_->setFont(designFont(VersionFontPixels));
    setTextColor(versionLabel_, Qt::black);
    infoLabel_->setFont(designFont(TextFontPixels));
    setTextColor(infoLabel_, Qt::black);
    copyLabel_->setFont(designFont(TextFontPixels));
    linkLabel_->setFont(designFont(TextFontPixels));
    setTextColor(linkLabel_, QColor(0, 0, 255));
    for (QLabel* label : {versionLabel_, infoLabel_, copyLabel_, linkLabel_})
        label->setTextFormat(Qt::PlainText);
    // The lines of a wrapped notice centred under one another.
    linkLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    setCaption(versionLabel_, versionLabel_->text()); // the design text until startShowing
    setCaption(infoLabel_, fromBytes(core::text::AboutInfoCaption));
    setCaption(copyLabel_, fromBytes(core::text::AboutCopyright));
    // A build that was not given the maker's site has no address to show,
    // nor a home page to open.
    if (source_.site.isReal())
        setCaption(linkLabel_, fromBytes(source_.site.host()));
    else
        linkLabel_->hide();
    okButton_->setText(fromBytes(core::text::AboutOkButton));
}

void AboutDialog::startShowing() {
    // An error ends startShowing where it happens; the box still opens.
    platform::runGuarded(parentWidget(), [this] {
        setCaption(versionLabel_, fromBytes(core::text::AboutVersionCaption));
        fade_->fadeIn();
        startUpdateCheck();
    });
}

void AboutDialog::startUpdateCheck() {
    auto started =
        UpdateFetch::start(source_.site, source_.http, [this](UpdateFetch::Outcome fetched) {
            finishUpdateCheck(std::move(fetched));
        });
    if (!started) {
        // Reported as an error of the creation handler is: the box still
        // opens, without a notice.
        platform::showStandardError(parentWidget(), started.error().reason);
        return;
    }
    updateFetch_ = std::move(started).value();
}

void AboutDialog::finishUpdateCheck(UpdateFetch::Outcome fetched) {
    // The box is fading out: it was dismissed before the answer came, and
    // neither a notice nor an error box would be seen on it any more.
    if (!fadeState().FadeIn)
        return;
    if (!fetched) {
        // A temporary file that cannot be opened again ends the check quietly.
        if (fetched.error().kind == UpdateFetchFailure::ReopenFailed)
            return;
        platform::showStandardError(this, fetched.error().reason);
        return;
    }
    const std::optional<core::UpdateNotice> notice =
        core::updateNotice(*fetched, core::ProgramBuild, source_.site.host());
    if (!notice)
        return;
    // Plain text everywhere: the version text comes from the network.
    showNotice(fromBytes(notice->labelCaption));
    // Centred at its own width, as showing the box centres it; the box stays
    // where it is on the screen.
    centreControls();
    if (trayIcon_ == nullptr)
        return;
    const QString title = fromBytes(notice->balloonTitle);
    const QString text = fromBytes(notice->balloonText);
    trayIcon_->setProperty(BalloonTitleProperty, title);
    trayIcon_->setProperty(BalloonHintProperty, text);
    platform::showTrayBalloon(trayIcon_, title, text, BalloonTimeoutMs);
}

void AboutDialog::showNotice(const QString& notice) {
    const int oneLine = linkLabel_->height();
    setCaption(linkLabel_, wrapToWidth(notice, linkLabel_->font(), width() - 2 * NoticeMarginPixels,
                                       MaxNoticeLines));
    const int added = linkLabel_->height() - oneLine;
    if (added <= 0)
        return;
    okButton_->move(okButton_->x(), okButton_->y() + added);
    ui_->BoxClient->resize(ui_->BoxClient->width(), ui_->BoxClient->height() + added);
    box_->resize(box_->width(), box_->height() + added);
    setFixedSize(width(), height() + added);
}

void AboutDialog::centreControls() {
    // Left := (W div 2) - (w div 2), in the group box's client area, with W the
    // width of the whole box.
    const int boxWidth = width();
    for (QWidget* control :
         {static_cast<QWidget*>(linkLabel_), static_cast<QWidget*>(versionLabel_),
          static_cast<QWidget*>(infoLabel_), static_cast<QWidget*>(copyLabel_),
          static_cast<QWidget*>(okButton_)})
        control->move(boxWidth / 2 - control->width() / 2, control->y());
}

void AboutDialog::placeOnScreen() {
    centreControls();

    // Centred on the desktop. With several screens, on the one the box opens
    // on rather than across the seam between two.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2,
             desktop.y() + (desktop.height() - height()) / 2);
    }
}

void AboutDialog::openHomePage() {
    platform::openUrl(source_.site.url(""));
}

void AboutDialog::underlineLink() {
    linkLabel_->setCursor(Qt::PointingHandCursor);
    setFontStyle(linkLabel_, true);
}

void AboutDialog::plainLink() {
    setFontStyle(linkLabel_, false);
}

void AboutDialog::closeBox() {
    fade_->fadeOut(OkFadeOutStart);
}

void AboutDialog::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        placeOnScreen();
    }
    QDialog::showEvent(event);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == linkLabel_) {
        switch (event->type()) {
        case QEvent::Enter:
            underlineLink();
            break;
        case QEvent::Leave:
            plainLink();
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                linkLabel_->rect().contains(mouse->position().toPoint())) {
                platform::runGuarded(this, [this] { openHomePage(); });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velix::about
