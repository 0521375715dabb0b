// The speech module: Qt TextToSpeech (speech-dispatcher) behind one C
// function, loaded by the program only when words are to be spoken.
//
// The engine lives in a thread of its own: connecting to the speech service
// may take a while (it may be started on demand), and the word window never
// waits for it. A service that is missing or fails rings the bell instead,
// on the program's main thread.
#include <QApplication>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>

namespace {

void ringBell() {
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

class SpeechWorker : public QObject {
  public:
    void say(const QString& text, const QString& language) {
        if (engine_ == nullptr) {
            engine_ = new QTextToSpeech(QStringLiteral("speechd"), this);
            QObject::connect(engine_, &QTextToSpeech::stateChanged, this,
                             [](QTextToSpeech::State state) {
                                 if (state == QTextToSpeech::Error)
                                     ringBell();
                             });
        }
        // No voice at all: no service, or one that cannot speak. The state
        // says less: the engine starts with the desktop's language and stays
        // in error when the service has no voice for it (a Russian desktop,
        // English voices only), though it speaks once a language it has is
        // chosen.
        if (engine_->availableLocales().isEmpty()) {
            ringBell();
            return;
        }
        if (language != language_) {
            language_ = language;
            const QLocale wanted(language);
            QLocale chosen = wanted;
            // "en" takes any English voice the service has, "en-GB" that one first.
            for (const QLocale& locale : engine_->availableLocales()) {
                if (locale == wanted) {
                    chosen = locale;
                    break;
                }
                if (locale.language() == wanted.language() && chosen == wanted)
                    chosen = locale;
            }
            engine_->setLocale(chosen);
        }
        engine_->say(text);
    }

  private:
    QTextToSpeech* engine_ = nullptr;
    QString language_;
};

// The module's state: one per Speaker, which opens it at its first word and
// closes it when it goes.
struct Speech {
    QThread thread;
    SpeechWorker* worker = new SpeechWorker;

    Speech() {
        thread.setObjectName(QStringLiteral("velix-speech"));
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        // The thread ends with the program's loop at the latest, before the
        // application object goes.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &thread, [this] { stop(); });
    }
    ~Speech() { stop(); }
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    void stop() {
        thread.quit();
        thread.wait();
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void* velix_speech_open() {
    return new Speech;
}

extern "C" __attribute__((visibility("default"))) void
velix_speech_say(void* speech, const char* utf8Text, const char* language) {
    const QString text = QString::fromUtf8(utf8Text);
    const QString tag = QString::fromUtf8(language);
    SpeechWorker* worker = static_cast<Speech*>(speech)->worker;
    QMetaObject::invokeMethod(
        worker, [worker, text, tag] { worker->say(text, tag); }, Qt::QueuedConnection);
}

extern "C" __attribute__((visibility("default"))) void velix_speech_close(void* speech) {
    delete static_cast<Speech*>(speech);
}
