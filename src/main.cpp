/*
 * Hands the arguments to velix::app::run and returns its result as the exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    return velix::app::run(argc, argv);
}
