// An end of the program asked for in a test (QCoreApplication::exit, which
// "Выход" and the termination signals call) outside the main loop leaves
// every later loop to end the moment it starts: a modal run would return at
// once. A run of the main loop, ended at once, clears that again.
#pragma once

#include <QCoreApplication>
#include <QTimer>

namespace velix::testing {

inline void clearProgramEnd() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace velix::testing
