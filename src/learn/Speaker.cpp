#include "learn/Speaker.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace velix::learn {

namespace {

QStringList moduleCandidates() {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/velix-speech.so"),
            QDir::cleanPath(here +
                            QStringLiteral("/../" VELIX_INSTALL_LIBDIR "/velix/velix-speech.so"))};
}

} // namespace

Speaker::Speaker() = default;

Speaker::~Speaker() {
    // The module stays loaded to the end: its thread and Qt's objects may
    // still be winding down when the word window goes.
    delete library_;
}

void Speaker::say(const std::string& word, const std::string& language) {
    if (!tried_) {
        tried_ = true;
        for (const QString& candidate : moduleCandidates()) {
            auto library = std::make_unique<QLibrary>(candidate);
            library->setLoadHints(QLibrary::PreventUnloadHint);
            if (!library->load())
                continue;
            say_ = reinterpret_cast<SayFunction>(library->resolve("velix_speech_say"));
            if (say_ != nullptr) {
                library_ = library.release();
                break;
            }
        }
    }
    if (say_ == nullptr) {
        QApplication::beep();
        return;
    }
    say_(word.c_str(), language.c_str());
}

} // namespace velix::learn
