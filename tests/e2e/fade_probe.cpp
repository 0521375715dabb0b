// A dialog with the dialogs' fade, run on X11 so that a spy on the server can
// read every opacity step as it arrives there.
//
//   fade_probe <ok|close> <intervalMs>
//
// Creates the native window (opacity 5 from the fade-in's start), prints its
// id, and waits for a line on stdin (the spy is ready). Then it runs the
// dialog modally: the fade-in runs to 255; once it has ended, "ok" starts the
// fade-out from 255 as an OK button does, "close" asks the window to close,
// which is refused and fades out from 250. The dialog closes itself when the
// fade-out has run down. intervalMs replaces the 1 ms of FadeTimer so that a
// spy that reads the property after each change notice can keep up.
#include "fade/DialogFade.h"
#include "platform/Timer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int ProbeCloseRequestStart = 250;

class ProbeDialog : public QDialog {
  public:
    ProbeDialog() : fade(new velix::fade::DialogFade(this, ProbeCloseRequestStart)) {
        setWindowTitle(QStringLiteral("fade probe"));
        resize(301, 157);
    }
    velix::fade::DialogFade* fade;

  protected:
    void closeEvent(QCloseEvent* event) override {
        fade->requestClose(event);
        if (event->isAccepted())
            QDialog::closeEvent(event);
    }
    void reject() override {
        if (fade->requestClose())
            QDialog::reject();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "ok") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: fade_probe <ok|close> <intervalMs>\n");
        return 2;
    }
    const bool viaOk = std::strcmp(argv[1], "ok") == 0;
    const int intervalMs = std::atoi(argv[2]);
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "fade_probe: needs the xcb platform, got %s\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }

    ProbeDialog dialog;
    dialog.fade->fadeIn();
    dialog.fade->fadeTimer()->setInterval(intervalMs);
    std::printf("0x%llx\n", static_cast<unsigned long long>(dialog.winId()));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);

    QElapsedTimer clock;
    qint64 fadeInMs = -1;
    qint64 fadeOutStartMs = -1;
    // The fade-in has ended when the timer went off while still fading in.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog.fade->state().FadeIn || dialog.fade->fadeTimer()->enabled())
            return;
        watch.stop();
        // A pause at 255 lets a spy that lags behind the 1 ms steps read it.
        QTimer::singleShot(300, [&] {
            fadeOutStartMs = clock.elapsed();
            if (viaOk)
                dialog.fade->fadeOut(255);
            else
                dialog.close();
        });
    });
    QObject::connect(dialog.fade->fadeTimer(), &velix::platform::Timer::ticked, [&] {
        if (fadeInMs < 0 && dialog.fade->state().FadeIn && !dialog.fade->fadeTimer()->enabled())
            fadeInMs = clock.elapsed();
    });
    watch.start();
    clock.start();
    dialog.exec();
    std::printf("closed\nfade-in %lld ms, fade-out %lld ms\n", static_cast<long long>(fadeInMs),
                static_cast<long long>(clock.elapsed() - fadeOutStartMs));
    return dialog.fade->state().CloseAllowed ? 0 : 1;
}
