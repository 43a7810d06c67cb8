/*
 * Entry point: passes the arguments to RunReelbox and returns its exit code.
 */
#include "reelbox/Program.h"

int main(int argc, char** argv) {
    return RunReelbox(argc, argv);
}
