#pragma once

/// The program block of reelbox: one running copy only, the settings file on the first start, the main
/// window and the message loop. Returns the exit code. Uses the running QApplication when there is one.
int RunReelbox(int argc, char** argv);
