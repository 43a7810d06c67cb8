#pragma once

#include <QGuiApplication>
#include <cstdlib>

// One offscreen application for the whole run; Qt's own warnings about bad data are silenced so that
// the fuzzer's output stays readable, but a fatal message still aborts and counts as a crash.
inline void startFuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg)
            std::abort();
    });
    static QGuiApplication app(argc, argv);
}
