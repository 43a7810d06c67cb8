/*
 * Starts the program in a fixed order: safe temp folders, one running copy through a named mutex,
 * removal of leftover movie copies, the settings file on first start, then the main window and its
 * event loop run inside guarded.
 */
#include "reelbox/Program.h"

#include "platform/Errors.h"
#include "platform/SingleInstance.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "reelbox/MainForm.h"
#include "reelbox/ReelboxSettings.h"

#include <QApplication>

#include <memory>

int RunReelbox(int argc, char** argv) {
    UseSafeTempAndRuntimeFolders();
    std::unique_ptr<QApplication> app;
    // A QApplication is made only when none exists; being declared first, it outlives the form.
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);

    // Held until the program ends.
    const NamedMutex mutex(QStringLiteral("QZT_Velmora"));
    if (mutex.AlreadyExists()) {
        ui().MessageBox(nullptr, QStringLiteral("Velmora already starts!"), QStringLiteral("Information"),
                        MsgStyle::Information);
        return 0;
    }
    // Movie copies that a killed run of any of our programs left behind.
    RemoveLeftoverTempFiles(TempFolder());

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const bool ran = guarded([&] {
        if (!ReelboxSettings::FileExists()) {
            try {
                ReelboxSettings::WriteString(Setting::FavoritePath,
                                             ReelboxSettings::Default(Setting::FavoritePath));
            } catch (const std::exception&) {
                // Tried again at the next start.
            }
        }
        SetApplicationTitle(QStringLiteral("Velmora"));
        const auto form = std::make_unique<TForm1>(arguments);
        form->show();
        QApplication::exec();
    });
    // A false result from guarded gives exit code 1.
    return ran ? 0 : 1;
}
