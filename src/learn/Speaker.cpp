/*
 * Loads the speech module lazily on the first say() and forwards every word to it, ringing the
 * bell when no module is found that exports all three functions. tried_ is set before the search,
 * so a failed search is never repeated. The destructor closes the state the module gave this
 * speaker but leaves the library in memory.
 */
#include "learn/Speaker.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace velix::learn {

namespace {

// Two paths, tried in this order: beside the executable, then the installed library folder reached
// from the executable's folder, with cleanPath folding the "..".
QStringList moduleCandidates() {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/velix-speech.so"),
            QDir::cleanPath(here +
                            QStringLiteral("/../" VELIX_INSTALL_LIBDIR "/velix/velix-speech.so"))};
}

} // namespace

Speaker::Speaker() = default;

Speaker::~Speaker() {
    if (speech_ != nullptr)
        close_(speech_);
    // The module stays loaded to the end (PreventUnloadHint): Qt's objects
    // of its thread may still be winding down when the word window goes.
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
            const auto open = reinterpret_cast<OpenFunction>(library->resolve("velix_speech_open"));
            const auto say = reinterpret_cast<SayFunction>(library->resolve("velix_speech_say"));
            const auto close =
                reinterpret_cast<CloseFunction>(library->resolve("velix_speech_close"));
            // A module that lacks any of the three symbols is passed over; its QLibrary is freed
            // by the unique_ptr, and the next candidate is tried.
            if (open != nullptr && say != nullptr && close != nullptr) {
                speech_ = open();
                say_ = say;
                close_ = close;
                // release() hands the QLibrary to library_, which the destructor deletes.
                library_ = library.release();
                break;
            }
        }
    }
    // say_ is still null when no candidate loaded, so each later call beeps.
    if (say_ == nullptr) {
        QApplication::beep();
        return;
    }
    say_(speech_, word.c_str(), language.c_str());
}

} // namespace velix::learn
