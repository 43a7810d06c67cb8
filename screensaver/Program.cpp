#include "screensaver/Program.h"

#include "platform/SingleInstance.h"
#include "platform/SystemFolders.h"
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
    // Held until the process ends; one name for every screensaver file, so only one of them runs at a time.
    const NamedMutex mutex(QStringLiteral("SingleScreensaver"));
    if (mutex.AlreadyExists())
        return 0;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const SaverMode mode = ModeFromArguments(arguments);
    if (mode == SaverMode::Preview)
        return ShowPreview(arguments);

    QApplication app(argc, argv);
    // Settings are stored under the file's name; its bytes are read through the path that always opens it.
    const QString name = OwnProgramName();
    if (mode == SaverMode::Settings) {
        const auto dialog = std::make_unique<TFrmConfig>(name);
        ui().ShowModal(dialog.get());
        return 0;
    }
    TFrmMain form(OwnProgramFile(), name);
    form.showFullScreen();
    form.activateWindow();
    return QApplication::exec();
}
