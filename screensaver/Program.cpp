#include "screensaver/Program.h"

#include "platform/SingleInstance.h"
#include "platform/SystemFolders.h"
#include "platform/TerminationSignals.h"
#include "platform/UiSeam.h"
#include "screensaver/Unit1.h"
#include "screensaver/UnitSetting.h"
#include "screensaver/util.h"

#include <QApplication>

#include <memory>

SaverMode ModeFromArguments(const QStringList& arguments) {
    if (arguments.isEmpty())
        return SaverMode::Settings;
    QString first = arguments.constFirst();
    for (QChar& c : first)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    if (!first.isEmpty() && !(first.at(0) >= QLatin1Char('A') && first.at(0) <= QLatin1Char('Z')))
        first.remove(0, 1);
    if (first.isEmpty())
        return SaverMode::Settings;
    if (first.at(0) == QLatin1Char('C'))
        return SaverMode::Settings;
    if (first.at(0) == QLatin1Char('P'))
        return SaverMode::Preview;
    return SaverMode::Run;
}

int RunScreensaver(int argc, char** argv) {
    UseSafeTempAndRuntimeFolders();
    // Held until the process ends; one name for every screensaver file, so only one of them runs at a time.
    const NamedMutex mutex(QStringLiteral("SingleScreensaver"));
    if (mutex.AlreadyExists())
        return 0;
    // Movie copies that a killed run of any of our programs left behind.
    RemoveLeftoverTempFiles(TempFolder());

    // Hosts and session managers end a screensaver with a signal: it ends as a close does.
    TerminationSignals stopSignals;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const SaverMode mode = ModeFromArguments(arguments);
    if (mode == SaverMode::Preview)
        return ShowPreview(arguments, stopSignals.fd());

    QApplication app(argc, argv);
    // Settings are stored under the file's name; its bytes are read through the path that always opens it.
    const QString name = OwnProgramName();
    // Closing every window runs the run mode's close steps and cancels the settings, boxes included. A
    // signal that came while a box of the form's creation was open leaves no window to wait for either.
    bool stopped = false;
    stopSignals.OnSignal(&app, [&stopped] {
        stopped = true;
        QApplication::closeAllWindows();
    });
    if (mode == SaverMode::Settings) {
        const auto dialog = std::make_unique<TFrmConfig>(name);
        if (!stopped)
            ui().ShowModal(dialog.get());
        return 0;
    }
    TFrmMain form(OwnProgramFile(), name);
    if (stopped) {
        form.close();
        return 0;
    }
    form.showFullScreen();
    form.activateWindow();
    return QApplication::exec();
}
