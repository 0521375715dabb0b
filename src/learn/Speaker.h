#pragma once
// Speaks a word through the desktop's speech service, never waiting for it.
//
// Speech lives in a module of its own (velix-speech.so, Qt TextToSpeech over
// speech-dispatcher) that is loaded at the first word to speak, so a program
// with "Звук" off loads nothing speech-related. The module is looked for
// beside the executable, then in the installed library folder. Without the
// module, or when the service does not answer, the bell rings instead.
#include <string>

class QLibrary;

namespace velix::learn {

class Speaker {
  public:
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // language: a language tag ("en", "de-AT").
    void say(const std::string& word, const std::string& language);

  private:
    // The module's three functions (SpeechModule.cpp) and the state it
    // gave this speaker.
    using OpenFunction = void* (*)();
    using SayFunction = void (*)(void* speech, const char* utf8Text, const char* language);
    using CloseFunction = void (*)(void* speech);
    bool tried_ = false;
    SayFunction say_ = nullptr;
    CloseFunction close_ = nullptr;
    void* speech_ = nullptr;
    QLibrary* library_ = nullptr;
};

} // namespace velix::learn
