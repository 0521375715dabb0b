// The about box on the offscreen platform, with its update check against a
// real HTTP server on 127.0.0.1 that the test runs on a thread of its own. The
// check's answer comes from the event loop: a test that looks at its outcome
// waits for it (answered), one that holds the server's answer looks at the box
// meanwhile.
#include "about/AboutDialog.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "platform/Dialogs.h"
#include "platform/HttpGet.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
#include "support/FormTestAccess.h"
#include "support/QtText.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using velix::about::AboutDialog;
using velix::about::AboutDialogTestAccess;
using velix::testing::q;
using velix::testing::readRaw;
using velix::testing::writeRaw;

namespace {

// The box the running test opened.
AboutDialog* AboutBox = nullptr;

// ---------------------------------------------------------------------------
// A small HTTP server: one connection at a time, each answered with the
// response set for it.
class TestHttpServer {
  public:
    struct Response {
        std::string statusLine = "HTTP/1.0 200 OK";
        std::string body;
        bool neverAnswer = false; // read the request, then say nothing
        std::string extraHeaders; // header lines, each ending in CR LF
        // Read the request, then answer only once the test calls release()
        // (or never, if the client hangs up first).
        bool holdUntilReleased = false;
    };

    TestHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0)
            throw std::runtime_error("test server cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void respond(Response response) {
        std::lock_guard lock(mutex_);
        response_ = std::move(response);
    }
    // Holds each answer until release(); then answers with response.
    void hold(Response response) {
        response.holdUntilReleased = true;
        released_ = false;
        respond(std::move(response));
    }
    void release() { released_ = true; }
    // A request has been read and its answer is being held.
    bool holding() const { return holding_; }
    // Connections that the client closed while their answer was held.
    int hangUps() const { return hangUps_; }
    // Runs on the server thread after the request has been read, before the
    // answer.
    void beforeAnswer(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        Response response;
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            response = response_;
            hook = hook_;
        }
        if (hook)
            hook();
        if (response.holdUntilReleased) {
            holding_ = true;
            const bool hungUp = !waitForRelease(connection);
            holding_ = false;
            if (hungUp) {
                ++hangUps_;
                return;
            }
        }
        if (response.neverAnswer) {
            // Until the client gives up (or the test ends).
            while (!stop_) {
                pollfd closed{connection, POLLIN, 0};
                if (::poll(&closed, 1, 20) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
            return;
        }
        std::string head =
            response.statusLine + "\r\nContent-Type: text/plain\r\nContent-Length: " +
            std::to_string(response.body.size()) + "\r\n" + response.extraHeaders + "\r\n";
        sendAll(connection, head);
        sendAll(connection, response.body);
    }

    // False when the client closed the connection first.
    bool waitForRelease(int connection) {
        char buffer[256];
        while (!stop_ && !released_) {
            pollfd closed{connection, POLLIN, 0};
            if (::poll(&closed, 1, 20) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                return false;
        }
        return !stop_;
    }

    static void sendAll(int connection, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return; // the client stopped reading
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> holding_{false};
    std::atomic<int> hangUps_{0};
    mutable std::mutex mutex_;
    Response response_;
    std::function<void()> hook_;
    std::vector<std::string> requests_;
};

// A port on which nothing listens.
int closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

struct Balloon {
    QString title;
    QString text;
};

// The longest a test waits for something that comes from the event loop: a
// bound against hanging, never a figure that is checked.
constexpr int PatienceMs = 60000;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The site's version file: a file of this program's own build, and the build
// after it, which is an update.
const std::string ThisBuild = std::to_string(velix::core::ProgramBuild);
const std::string NextBuild = std::to_string(velix::core::ProgramBuild + 1);
const std::string SameVersionFile = ThisBuild + "\r\n" + velix::core::ProgramVersion + "\r\n";
const QString VersionCaption =
    QStringLiteral("Velix ") + QLatin1String(velix::core::ProgramVersion);
const QString UpdatePrefix = QStringLiteral("Доступно обновление - Velix ");
const QString BalloonTitle = QStringLiteral("Доступно обновление для Velix");

// ---------------------------------------------------------------------------
class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(workDir_.isValid());
        previousDir_ = fs::current_path();
        fs::current_path(workDir_.path().toStdString());
        source_.site = velix::platform::WebSite(server_.host());
        velix::platform::setMessageSink(
            [this](const velix::platform::ShownMessage& shown) { messages_.push_back(shown); });
        velix::platform::setBalloonSink(
            [this](QSystemTrayIcon* icon, const QString& title, const QString& text) {
                EXPECT_EQ(icon, &trayIcon_);
                balloons_.push_back({title, text});
            });
        velix::platform::setUrlSink([this](const std::string& url) { urls_.push_back(url); });
    }
    void TearDown() override {
        delete AboutBox;
        AboutBox = nullptr;
        velix::platform::setMessageSink({});
        velix::platform::setBalloonSink({});
        velix::platform::setUrlSink({});
        fs::current_path(previousDir_);
    }

    // What the tray menu's command does, short of the modal run. The check
    // has been started, its answer has not come.
    AboutDialog* open(bool ownTaskBarButton = true) {
        delete AboutBox;
        AboutBox = new AboutDialog(&trayIcon_, ownTaskBarButton, source_);
        return AboutBox;
    }
    // Runs the event loop until the box's check has had its answer.
    static void answered(AboutDialog* box) {
        ASSERT_TRUE(QTest::qWaitFor(
            [box] { return !AboutDialogTestAccess{*box}.updateCheckRunning(); }, PatienceMs));
    }
    // Opens the box and waits for the check's answer.
    AboutDialog* openAnswered(bool ownTaskBarButton = true) {
        AboutDialog* box = open(ownTaskBarButton);
        answered(box);
        return box;
    }
    // Waits until the server holds the check's request.
    void requestHeld() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return server_.holding(); }, PatienceMs));
    }
    void serve(std::string body, std::string statusLine = "HTTP/1.0 200 OK",
               std::string extraHeaders = {}) {
        server_.respond({std::move(statusLine), std::move(body), false, std::move(extraHeaders)});
    }
    fs::path temp() const { return fs::current_path() / "Velix.tmp"; }

    // One tick of FadeTimer; the opacity the window holds afterwards.
    static int tick(AboutDialog* box) {
        AboutDialogTestAccess{*box}.fadeStep();
        return static_cast<int>(std::lround(box->windowOpacity() * 255));
    }
    // Ticks until the box closes (or limit ticks); the opacities written.
    static std::vector<int> runFadeOut(AboutDialog* box, int& ticks, int limit = 100) {
        std::vector<int> written;
        ticks = 0;
        while (box->isVisible() && ticks < limit) {
            const double before = box->windowOpacity();
            const int after = tick(box);
            ++ticks;
            if (box->isVisible() || std::lround(before * 255) != after)
                written.push_back(after);
        }
        return written;
    }
    static std::vector<int> range(int from, int to, int step) {
        std::vector<int> values;
        for (int v = from; step > 0 ? v <= to : v >= to; v += step)
            values.push_back(v);
        return values;
    }

    QTemporaryDir workDir_;
    fs::path previousDir_;
    TestHttpServer server_;
    // Where the boxes' checks ask: the server above unless a test says
    // otherwise.
    velix::about::UpdateSource source_;
    QSystemTrayIcon trayIcon_;
    std::vector<velix::platform::ShownMessage> messages_;
    std::vector<Balloon> balloons_;
    std::vector<std::string> urls_;
};

// ---------------------------------------------------------------------------
TEST_F(AboutBoxTest, CaptionsFontsAndDesign) {
    serve(SameVersionFile);
    AboutDialog* box = openAnswered();

    EXPECT_EQ(box->windowTitle(), QStringLiteral("О программе..."));
    EXPECT_EQ(box->size(), QSize(301, 157));
    EXPECT_EQ(box->minimumSize(), box->maximumSize()); // fixed size
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(AboutDialogTestAccess{*box}.Box()->geometry(), QRect(0, 0, 301, 157));

    EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->text(), VersionCaption);
    EXPECT_EQ(AboutDialogTestAccess{*box}.InfoLabel()->text(),
              QStringLiteral("(Запоминание иностранных слов)"));
    EXPECT_FALSE(AboutDialogTestAccess{*box}.CopyLabel()->text().isEmpty());
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
    EXPECT_EQ(AboutDialogTestAccess{*box}.OkButton()->text(), QStringLiteral("Ok"));

    EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->y(), -8);
    EXPECT_EQ(AboutDialogTestAccess{*box}.InfoLabel()->y(), 40);
    EXPECT_EQ(AboutDialogTestAccess{*box}.CopyLabel()->y(), 62);
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->y(), 84);
    EXPECT_EQ(AboutDialogTestAccess{*box}.OkButton()->geometry(), QRect(102, 109, 75, 25));

    EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->font().pixelSize(), 45);
    for (QLabel* label :
         {AboutDialogTestAccess{*box}.InfoLabel(), AboutDialogTestAccess{*box}.CopyLabel(),
          AboutDialogTestAccess{*box}.UrlLabel()})
        EXPECT_EQ(label->font().pixelSize(), 13);
    for (QLabel* label :
         {AboutDialogTestAccess{*box}.VersionLabel(), AboutDialogTestAccess{*box}.InfoLabel(),
          AboutDialogTestAccess{*box}.CopyLabel(), AboutDialogTestAccess{*box}.UrlLabel()}) {
        EXPECT_TRUE(label->font().families().startsWith(QStringLiteral("Georgia")));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Sized to its caption.
        EXPECT_EQ(label->size(), label->sizeHint());
    }
    // Georgia, or a serif face in its place.
    const QString face = QFontInfo(AboutDialogTestAccess{*box}.VersionLabel()->font()).family();
    EXPECT_TRUE(face == "Georgia" || face == "Gelasio" || face.contains("Serif"))
        << face.toStdString();
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
    EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    EXPECT_EQ(AboutDialogTestAccess{*box}.InfoLabel()->palette().color(QPalette::WindowText),
              QColor(Qt::black));

    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
}

TEST_F(AboutBoxTest, ShowingCentresControlsAndTheBoxAndStartsTheFadeIn) {
    serve(SameVersionFile);
    AboutDialog* box = open();
    // Armed at creation at opacity 5; no tick before the box is shown.
    EXPECT_TRUE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
    EXPECT_EQ(AboutDialogTestAccess{*box}.fadeTimer()->interval(), 1);
    EXPECT_EQ(std::lround(box->windowOpacity() * 255), 5);
    EXPECT_FALSE(AboutBox->fadeState().CloseAllowed);

    box->show();
    EXPECT_EQ(AboutDialogTestAccess{*box}.OkButton()->x(), 113);
    for (QWidget* control : {static_cast<QWidget*>(AboutDialogTestAccess{*box}.UrlLabel()),
                             static_cast<QWidget*>(AboutDialogTestAccess{*box}.VersionLabel()),
                             static_cast<QWidget*>(AboutDialogTestAccess{*box}.InfoLabel()),
                             static_cast<QWidget*>(AboutDialogTestAccess{*box}.CopyLabel())})
        EXPECT_EQ(control->x(), 301 / 2 - control->width() / 2);
    const QRect screen = box->screen()->geometry();
    EXPECT_EQ(box->x(), screen.x() + (screen.width() - 301) / 2);
    EXPECT_EQ(box->y(), screen.y() + (screen.height() - 157) / 2);
}

TEST_F(AboutBoxTest, LinkHoverStylesAndClick) {
    serve(SameVersionFile);
    AboutDialog* box = open();
    box->show();
    QLabel* link = AboutDialogTestAccess{*box}.UrlLabel();
    QFont styled = link->font();
    styled.setBold(true);
    styled.setItalic(true);
    styled.setStrikeOut(true);
    link->setFont(styled);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->font().underline());
    EXPECT_FALSE(link->font().bold());
    EXPECT_FALSE(link->font().italic());
    EXPECT_FALSE(link->font().strikeOut());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());
    EXPECT_FALSE(link->font().bold());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(urls_.size(), 1u);
    EXPECT_EQ(urls_[0], "http://" + server_.host());
    // The box stays open, no fade-out started.
    EXPECT_TRUE(AboutBox->fadeState().FadeIn);
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_EQ(urls_.size(), 1u);
}

TEST_F(AboutBoxTest, FadeInThenOkFadesOutFrom255AndCloses) {
    serve("");
    AboutDialog* box = open();
    box->show();
    std::vector<int> fadeIn;
    while (AboutDialogTestAccess{*box}.fadeTimer()->enabled() && fadeIn.size() < 100)
        fadeIn.push_back(tick(box));
    // 26 writing ticks, the 27th stops the timer and leaves 255.
    std::vector<int> expected = range(5, 255, 10);
    expected.push_back(255);
    EXPECT_EQ(fadeIn, expected);

    QTest::mouseClick(AboutDialogTestAccess{*box}.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
    int ticks = 0;
    std::vector<int> written;
    while (box->isVisible() && ticks < 100) {
        written.push_back(tick(box));
        ++ticks;
    }
    written.pop_back(); // the closing tick writes nothing
    EXPECT_EQ(written, range(255, 5, -10));
    EXPECT_EQ(ticks, 27);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(std::lround(box->windowOpacity() * 255), 5); // never 0
    EXPECT_FALSE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
}

TEST_F(AboutBoxTest, EnterOnTheFocusedOkPressesIt) {
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(key == Qt::Key_Enter ? "Enter" : "Return");
        serve("");
        AboutDialog* box = open();
        box->show();
        box->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        AboutDialogTestAccess{*box}.OkButton()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), AboutDialogTestAccess{*box}.OkButton());
        QTest::keyClick(AboutDialogTestAccess{*box}.OkButton(), key, modifiers);
        EXPECT_FALSE(AboutBox->fadeState().FadeIn) << "the fade-out has started";
        EXPECT_EQ(AboutBox->fadeState().FadeAlpha, AboutDialog::OkFadeOutStart);
        EXPECT_TRUE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
    }
}

TEST_F(AboutBoxTest, CloseBoxAndEscapeAreRefusedAndFadeOutFrom250) {
    serve("");
    for (const bool viaEscape : {false, true}) {
        SCOPED_TRACE(viaEscape ? "Escape" : "close box");
        AboutDialog* box = open();
        box->show();
        tick(box);
        tick(box); // still fading in: 5, 15 written
        if (viaEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            EXPECT_FALSE(box->close());
        EXPECT_TRUE(box->isVisible());

        std::vector<int> written;
        int ticks = 0;
        while (box->isVisible() && ticks < 100) {
            written.push_back(tick(box));
            ++ticks;
            if (ticks == 10) {
                // Again during the fade-out: refused, restarts from 250.
                EXPECT_FALSE(box->close());
            }
        }
        written.pop_back();
        std::vector<int> expected = range(250, 160, -10);
        const std::vector<int> again = range(250, 10, -10);
        expected.insert(expected.end(), again.begin(), again.end());
        EXPECT_EQ(written, expected);
        EXPECT_FALSE(box->isVisible());
    }
}

TEST_F(AboutBoxTest, NewerBuildShowsTheNoticeAndTheBalloon) {
    serve(NextBuild + "\r\n1.7.6\r\n");
    AboutDialog* box = openAnswered();

    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(), UpdatePrefix + "1.7.6");
    ASSERT_EQ(balloons_.size(), 1u);
    const QString balloonText = QStringLiteral("Новая версия программы Velix 1.7.6 доступна для "
                                               "скачивания на сайте ") +
                                QString::fromStdString(server_.host());
    EXPECT_EQ(balloons_[0].title, BalloonTitle);
    EXPECT_EQ(balloons_[0].text, balloonText);
    // They stay on the tray icon.
    EXPECT_EQ(trayIcon_.property(velix::about::BalloonTitleProperty).toString(), BalloonTitle);
    EXPECT_EQ(trayIcon_.property(velix::about::BalloonHintProperty).toString(), balloonText);
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(box->size(), QSize(301, 157)) << "one line as designed";

    // Centred at its own width; the click still opens the home page.
    box->show();
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->x(),
              150 - AboutDialogTestAccess{*box}.UrlLabel()->width() / 2);
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->size(),
              AboutDialogTestAccess{*box}.UrlLabel()->sizeHint());
    QTest::mouseClick(AboutDialogTestAccess{*box}.UrlLabel(), Qt::LeftButton);
    ASSERT_EQ(urls_.size(), 1u);
    EXPECT_EQ(urls_[0], "http://" + server_.host());
}

// Whether lines are the pieces of text in order, blanks between them left
// out; a last line ending in "…" may stop short of the end.
bool piecesOf(const QStringList& lines, const QString& text) {
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString piece = lines[i];
        const bool cut = i + 1 == lines.size() && piece.endsWith(QChar(0x2026));
        if (cut)
            piece.chop(1);
        while (i > 0 && at < text.size() && text[at] == ' ')
            ++at;
        if (!text.mid(at).startsWith(piece))
            return false;
        at += piece.size();
        if (cut)
            return at < text.size();
    }
    return text.mid(at).trimmed().isEmpty();
}

TEST_F(AboutBoxTest, ANoticeWiderThanTheBoxWrapsWithinIt) {
    std::string endless;
    for (int i = 0; endless.size() < 60000; ++i)
        endless += "word" + std::to_string(i) + " ";
    struct Case {
        const char* name;
        std::string versionText;
        bool cut;
    };
    const Case cases[] = {
        {"words", "1.7.6 with a very long description of everything that is new in it", false},
        {"one long word", "1.7.6-" + std::string(60, '7'), false},
        {"60 KB of words", endless, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(NextBuild + "\n" + c.versionText + "\n");
        AboutDialog* box = openAnswered();
        box->show();
        const AboutDialogTestAccess form{*box};
        QLabel* link = form.UrlLabel();
        const QStringList lines = link->text().split('\n');
        EXPECT_TRUE(lines.size() == 2 || lines.size() == 3) << lines.size();
        EXPECT_TRUE(piecesOf(lines, UpdatePrefix + QString::fromStdString(c.versionText)))
            << link->text().toStdString();
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.cut);
        // Within the box, centred, above the OK button, which the box holds.
        EXPECT_TRUE(link->parentWidget()->rect().contains(link->geometry()));
        EXPECT_EQ(link->x(), 150 - link->width() / 2);
        EXPECT_EQ(link->size(), link->sizeHint());
        QPushButton* ok = form.OkButton();
        EXPECT_GE(ok->y(), link->y() + link->height());
        EXPECT_EQ(ok->x(), 113);
        EXPECT_TRUE(ok->parentWidget()->rect().contains(ok->geometry()));
        EXPECT_TRUE(form.Box()->rect().contains(ok->parentWidget()->geometry()));
        EXPECT_EQ(form.Box()->geometry(), box->rect());
        EXPECT_EQ(box->width(), 301);
        EXPECT_GT(box->height(), 157);
        EXPECT_LT(box->height(), 157 + 3 * link->fontMetrics().height());
        EXPECT_EQ(box->minimumSize(), box->maximumSize());
        ASSERT_EQ(balloons_.size(), 1u);
        EXPECT_TRUE(balloons_[0].text.contains(QString::fromStdString(c.versionText)));
        balloons_.clear();
    }
}

TEST_F(AboutBoxTest, ResponsesAndTheirOutcomes) {
    enum class Expect { NoNotice, Notice, ErrorBoxFileKept };
    struct Case {
        const char* name;
        std::string statusLine;
        std::string body;
        Expect expect;
        QString versionText;
        std::string extraHeaders = {};
    };
    const std::string Ok = "HTTP/1.0 200 OK";
    // "176" gzip-compressed, as a server sends it unasked.
    const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x33\x34\x37\x03\x00"
                              "\x18\x63\x55\x85\x03\x00\x00\x00",
                              23);
    const Case cases[] = {
        {"same build", Ok, SameVersionFile, Expect::NoNotice, {}},
        {"negative build", Ok, "-5\r\nx\r\n", Expect::NoNotice, {}},
        {"empty body", Ok, "", Expect::NoNotice, {}},
        {"blanks only", Ok, " \r\n\t\r\n", Expect::NoNotice, {}},
        {"blanks kept in the text", Ok, "  " + NextBuild + "  \r\n 1.7.6 \r\n", Expect::Notice,
         " 1.7.6 "},
        {"LF endings", Ok, NextBuild + "\n1.7.6\n", Expect::Notice, "1.7.6"},
        {"CR endings", Ok, NextBuild + "\r1.7.6\r", Expect::Notice, "1.7.6"},
        {"missing second line", Ok, NextBuild, Expect::Notice, ""},
        // Only a 200 answer carries the version file; any other status is a
        // failed transfer, whatever its body says.
        {"error status with a number",
         "HTTP/1.0 500 Internal Server Error",
         "999\n9.9.9",
         Expect::NoNotice,
         {}},
        {"error page",
         "HTTP/1.0 404 Not Found",
         "<html><body>Not Found</body></html>",
         Expect::NoNotice,
         {}},
        {"redirect",
         "HTTP/1.0 302 Found",
         "999\n9.9.9",
         Expect::NoNotice,
         {},
         "Location: http://127.0.0.1:9/version.txt\r\n"},
        {"no content", "HTTP/1.0 204 No Content", "", Expect::NoNotice, {}},
        {"partial content", "HTTP/1.0 206 Partial Content", "999\n9.9.9", Expect::NoNotice, {}},
        {"gzip body", Ok, gzipped, Expect::NoNotice, {}, "Content-Encoding: gzip\r\n"},
        {"identity encoding", Ok, NextBuild + "\n1.7.6", Expect::Notice, "1.7.6",
         "Content-Encoding: identity\r\n"},
        {"markup page", Ok, "<html><body>Velix</body></html>", Expect::ErrorBoxFileKept, {}},
        {"2147483648", Ok, "2147483648\r\n1.7.6", Expect::ErrorBoxFileKept, {}},
        {"markup as text", Ok, NextBuild + "\r\n<b>1.7.6</b> <a href=\"x\">y</a>", Expect::Notice,
         "<b>1.7.6</b> <a href=\"x\">y</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        balloons_.clear();
        fs::remove(temp());
        serve(c.body, c.statusLine, c.extraHeaders);
        AboutDialog* box = openAnswered();
        switch (c.expect) {
        case Expect::NoNotice:
            EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
                      QString::fromStdString(server_.host()));
            EXPECT_TRUE(balloons_.empty());
            EXPECT_TRUE(messages_.empty());
            EXPECT_FALSE(fs::exists(temp()));
            break;
        case Expect::Notice:
            // A notice too wide for the box is broken into lines at blanks.
            EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text().replace('\n', ' '),
                      UpdatePrefix + c.versionText);
            EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->textFormat(), Qt::PlainText);
            ASSERT_EQ(balloons_.size(), 1u);
            EXPECT_TRUE(balloons_[0].text.contains(c.versionText));
            EXPECT_TRUE(messages_.empty());
            EXPECT_FALSE(fs::exists(temp()));
            break;
        case Expect::ErrorBoxFileKept:
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].kind, velix::platform::BoxKind::Error);
            EXPECT_EQ(messages_[0].text, q(velix::core::text::UpdateInvalidNumberReason));
            EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
                      QString::fromStdString(server_.host()));
            EXPECT_TRUE(balloons_.empty());
            EXPECT_EQ(readRaw(temp()), c.body);
            // The box still opens: caption set, fade-in armed.
            EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->text(), VersionCaption);
            EXPECT_TRUE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
            EXPECT_TRUE(box->fadeState().FadeIn);
            break;
        }
    }
}

TEST_F(AboutBoxTest, TheRequestIsOnePlainHttp10GetEvenWithAProxyInTheEnvironment) {
    serve(ThisBuild + "\n" + velix::core::ProgramVersion + "\n");
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
    openAnswered();
    openAnswered(); // each opening asks again
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");

    const std::vector<std::string> requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("GET /version.txt HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nHost: " + server_.host() + "\r\n"), std::string::npos);
    for (const char* header : {"Cookie", "Authorization", "Proxy-", "User-Agent"})
        EXPECT_EQ(request.find(std::string("\r\n") + header), std::string::npos) << header;
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AboutBoxTest, ABodyOf10MegabytesIsCutAt64KiB) {
    // A valid start: the notice comes from the first 64 KiB.
    serve(NextBuild + "\r\n1.7.6\r\n" + std::string(10 * 1024 * 1024, 'x'));
    openAnswered();
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_FALSE(fs::exists(temp()));

    // One endless token: cut at 255 characters it is no number; what was
    // written stops at 64 KiB.
    balloons_.clear();
    serve(std::string(10 * 1024 * 1024, '7'));
    openAnswered();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(balloons_.empty());
    EXPECT_EQ(fs::file_size(temp()), velix::platform::MaxHttpBodyBytes);
}

TEST_F(AboutBoxTest, NoServerOrNoAnswerIsSilent) {
    source_.http.timeouts =
        velix::platform::HttpTimeouts{std::chrono::milliseconds(2000), std::chrono::seconds(1)};

    server_.respond({"", "", true, {}});
    const auto start = std::chrono::steady_clock::now();
    AboutDialog* box = openAnswered();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_LT(waited, std::chrono::seconds(20)); // the read time-out ended it
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(fs::exists(temp()));

    source_.site = velix::platform::WebSite("127.0.0.1:" + std::to_string(closedPort()));
    box = openAnswered();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(AboutBoxTest, WithoutTheHttpLibraryTheCheckFailsAsATransferSilently) {
    serve(NextBuild + "\r\n1.7.6\r\n");
    source_.http.library = "libvelix-no-http-library.so.4";
    std::optional<velix::platform::HttpGetResult> direct;
    {
        const velix::platform::HttpGet request(
            "http://" + server_.host() + "/version.txt",
            [&direct](velix::platform::HttpGetResult result) { direct = std::move(result); },
            source_.http);
        ASSERT_TRUE(QTest::qWaitFor([&direct] { return direct.has_value(); }, PatienceMs));
    }
    EXPECT_FALSE(direct->completed);
    EXPECT_NE(direct->error.find("libvelix-no-http-library.so.4"), std::string::npos)
        << direct->error;

    AboutDialog* box = openAnswered();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(fs::exists(temp()));

    // With the library back the next check loads it and asks.
    source_.http.library = velix::platform::HttpOptions{}.library;
    box = openAnswered();
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(), UpdatePrefix + "1.7.6");
}

TEST_F(AboutBoxTest, ABuildWithoutTheMakersSiteShowsNoAddress) {
    // The default host of a build that was not given one; the check, kept
    // from the network here, fails silently as it does against that host.
    source_.site = velix::platform::WebSite("velix.invalid");
    source_.http.library = "libvelix-no-http-library.so.4";
    AboutDialog* box = openAnswered();
    box->show();
    QLabel* link = AboutDialogTestAccess{*box}.UrlLabel();
    EXPECT_FALSE(link->isVisible());
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("invalid")))
                << label->text().toStdString();
        }
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
    box->hide();
}

TEST_F(AboutBoxTest, AnExistingTempFileIsTruncatedBeforeTheRequestAndRemoved) {
    writeRaw(temp(), "999\r\nleft over from last time\r\n");
    std::atomic<long long> sizeDuringRequest{-1};
    server_.beforeAnswer([&] {
        std::error_code error;
        const auto size = fs::file_size(fs::current_path() / "Velix.tmp", error);
        sizeDuringRequest = error ? -2 : static_cast<long long>(size);
    });
    serve(SameVersionFile);
    AboutDialog* box = openAnswered();
    EXPECT_EQ(sizeDuringRequest.load(), 0);
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_TRUE(balloons_.empty()); // the old 999 was not read
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
}

TEST_F(AboutBoxTest, TempFileThatCannotBeCreatedGivesTheErrorBoxAndNoRequest) {
    // The tests run as root, for whom a read-only directory is no obstacle: a
    // directory of that name makes the creation fail instead. A link of that
    // name is refused too, and its target stays untouched.
    const fs::path target = fs::current_path() / "precious.txt";
    writeRaw(target, "keep me");
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "link" : "directory");
        messages_.clear();
        fs::remove_all(temp());
        if (asLink)
            fs::create_symlink(target, temp());
        else
            fs::create_directory(temp());
        serve(NextBuild + "\r\n1.7.6\r\n");
        const std::size_t requestsBefore = server_.requests().size();
        AboutDialog* box = open();

        // Reported while the box is created; no check runs.
        EXPECT_FALSE(AboutDialogTestAccess{*box}.updateCheckRunning());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].kind, velix::platform::BoxKind::Error);
        EXPECT_EQ(messages_[0].text, q(velix::core::text::UpdateTempCreateReason));
        EXPECT_EQ(server_.requests().size(), requestsBefore);
        EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
                  QString::fromStdString(server_.host()));
        EXPECT_TRUE(balloons_.empty());
        EXPECT_EQ(AboutDialogTestAccess{*box}.VersionLabel()->text(), VersionCaption);
        EXPECT_TRUE(AboutDialogTestAccess{*box}.fadeTimer()->enabled());
        EXPECT_EQ(readRaw(target), "keep me");
    }
}

TEST_F(AboutBoxTest, TempFileThatCannotBeReopenedEndsTheCheckSilently) {
    // While the request runs, the file is replaced by a directory.
    server_.beforeAnswer([] {
        const fs::path path = fs::current_path() / "Velix.tmp";
        fs::remove(path);
        fs::create_directory(path);
    });
    serve(NextBuild + "\r\n1.7.6\r\n");
    AboutDialog* box = openAnswered();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(balloons_.empty());
    EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
    EXPECT_TRUE(fs::is_directory(temp())); // left in place
}

TEST_F(AboutBoxTest, WithoutATrayIconTheNoticeStillShowsInTheBox) {
    serve(NextBuild + "\r\n1.7.6\r\n");
    delete AboutBox;
    AboutBox = new AboutDialog(nullptr, false, source_);
    answered(AboutBox);
    EXPECT_EQ(AboutDialogTestAccess{*AboutBox}.UrlLabel()->text(), UpdatePrefix + "1.7.6");
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(AboutDialogTestAccess{*AboutBox}.ownTaskBarButton());
}

// ---------------------------------------------------------------------------
// While the server holds the answer.

TEST_F(AboutBoxTest, TheBoxOpensAtOnceAndStaysResponsiveWhileTheServerHoldsTheAnswer) {
    server_.hold({"HTTP/1.0 200 OK", NextBuild + "\r\n1.7.6\r\n", false, {}});
    AboutDialog* box = open();
    requestHeld();
    box->show();
    const AboutDialogTestAccess form{*box};

    // It repaints, and its fade-in runs on its 1 ms timer up to 255.
    PaintCounter paints(box);
    box->update();
    EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }, PatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.fadeTimer()->enabled(); }, PatienceMs));
    EXPECT_EQ(std::lround(box->windowOpacity() * 255), 255);
    EXPECT_EQ(form.UrlLabel()->text(), QString::fromStdString(server_.host()));

    // Escape fades it out from 250 and closes it, the answer still held.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->isVisible(); }, PatienceMs));
    EXPECT_TRUE(server_.holding());
    EXPECT_TRUE(form.updateCheckRunning());
    EXPECT_EQ(server_.hangUps(), 0);

    // Freeing the closed box abandons the request: the connection closes at
    // once, and nothing of the check is left.
    delete AboutBox;
    AboutBox = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([this] { return server_.hangUps() == 1; }, PatienceMs));
    EXPECT_FALSE(fs::exists(temp()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(balloons_.empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(AboutBoxTest, AnAnswerThatComesAfterShowingIsShownThen) {
    const std::string longText =
        "1.7.6 with a very long description of everything that is new in it";
    enum class Expect { OneLine, Wrapped, ErrorBoxFileKept };
    struct Case {
        const char* name;
        std::string body;
        Expect expect;
    };
    const Case cases[] = {
        {"notice", NextBuild + "\r\n1.7.6\r\n", Expect::OneLine},
        {"long notice", NextBuild + "\r\n" + longText + "\r\n", Expect::Wrapped},
        {"markup page", "<html><body>Velix</body></html>", Expect::ErrorBoxFileKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        balloons_.clear();
        server_.hold({"HTTP/1.0 200 OK", c.body, false, {}});
        AboutDialog* box = open();
        requestHeld();
        box->show();
        const QPoint shownAt = box->pos();
        const AboutDialogTestAccess form{*box};
        EXPECT_EQ(form.UrlLabel()->text(), QString::fromStdString(server_.host()));

        server_.release();
        answered(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->pos(), shownAt) << "the box stays where it is";
        QLabel* link = form.UrlLabel();
        if (c.expect == Expect::ErrorBoxFileKept) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].kind, velix::platform::BoxKind::Error);
            EXPECT_EQ(messages_[0].text, q(velix::core::text::UpdateInvalidNumberReason));
            EXPECT_EQ(link->text(), QString::fromStdString(server_.host()));
            EXPECT_TRUE(balloons_.empty());
            EXPECT_EQ(readRaw(temp()), c.body);
            continue;
        }
        EXPECT_TRUE(messages_.empty());
        ASSERT_EQ(balloons_.size(), 1u);
        EXPECT_EQ(balloons_[0].title, BalloonTitle);
        EXPECT_FALSE(fs::exists(temp()));
        // Centred at its own width, as showing centres it, and within the box.
        EXPECT_EQ(link->size(), link->sizeHint());
        EXPECT_EQ(link->x(), 150 - link->width() / 2);
        EXPECT_TRUE(link->parentWidget()->rect().contains(link->geometry()));
        EXPECT_EQ(form.OkButton()->x(), 113);
        EXPECT_GE(form.OkButton()->y(), link->y() + link->height());
        EXPECT_EQ(box->width(), 301);
        if (c.expect == Expect::OneLine) {
            EXPECT_EQ(link->text(), UpdatePrefix + "1.7.6");
            EXPECT_EQ(box->height(), 157);
        } else {
            EXPECT_GE(link->text().count('\n'), 1);
            EXPECT_EQ(link->text().replace('\n', ' '),
                      UpdatePrefix + QString::fromStdString(longText));
            EXPECT_GT(box->height(), 157);
            EXPECT_EQ(form.Box()->geometry(), box->rect());
        }
    }
}

TEST_F(AboutBoxTest, AnAnswerThatComesWhileTheBoxFadesOutIsDropped) {
    struct Case {
        const char* name;
        std::string body;
        bool fileKept;
    };
    const Case cases[] = {
        {"notice", NextBuild + "\r\n1.7.6\r\n", false},
        {"markup page", "<html><body>Velix</body></html>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.hold({"HTTP/1.0 200 OK", c.body, false, {}});
        AboutDialog* box = open();
        requestHeld();
        box->show();
        QTest::mouseClick(AboutDialogTestAccess{*box}.OkButton(), Qt::LeftButton);
        ASSERT_FALSE(box->fadeState().FadeIn);

        server_.release();
        answered(box);
        EXPECT_EQ(AboutDialogTestAccess{*box}.UrlLabel()->text(),
                  QString::fromStdString(server_.host()));
        EXPECT_TRUE(balloons_.empty());
        EXPECT_TRUE(messages_.empty());
        // The file is handled as the answer says.
        EXPECT_EQ(fs::exists(temp()), c.fileKept);
        fs::remove(temp());
    }
}

TEST_F(AboutBoxTest, OneCheckAtATimeANewBoxAbandonsTheRunningCheck) {
    // Two boxes at once, which the program's commands never open: the second
    // check abandons the first before it makes the temporary file anew, so
    // the two never write it both.
    server_.hold({"HTTP/1.0 200 OK", "999\r\n9.9.9\r\n", false, {}});
    std::unique_ptr<AboutDialog> first(new AboutDialog(&trayIcon_, true, source_));
    requestHeld();
    serve(NextBuild + "\r\n1.7.6\r\n");
    AboutDialog* second = open();
    EXPECT_FALSE(AboutDialogTestAccess{*first}.updateCheckRunning());
    EXPECT_TRUE(QTest::qWaitFor([this] { return server_.hangUps() == 1; }, PatienceMs));
    answered(second);

    EXPECT_EQ(AboutDialogTestAccess{*second}.UrlLabel()->text(), UpdatePrefix + "1.7.6");
    EXPECT_EQ(AboutDialogTestAccess{*first}.UrlLabel()->text(),
              QString::fromStdString(server_.host()));
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_TRUE(balloons_[0].text.contains(QStringLiteral("1.7.6")));
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_EQ(server_.requests().size(), 2u);
}

} // namespace
