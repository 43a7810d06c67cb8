#pragma once

/// Registers the embedded programs as ":/exefile/FLASHPLAYER", ":/exefile/SCREENSAVER" and
/// ":/exefile/INSTALLER". Runs at start-up; calling it again does nothing.
bool RegisterExeFileResources();
