/*
 * Entry point: RunScreensaver chooses the mode and returns the exit code.
 */
#include "screensaver/Program.h"

int main(int argc, char** argv) {
    return RunScreensaver(argc, argv);
}
