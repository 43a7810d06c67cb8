/*
 * Opens a window that plays the movie carried in the program's own file, sized to the movie's
 * frame within the primary screen's available area. When no movie is found, OpenProjector shows a
 * message and returns no window, and RunProjector returns 1; otherwise the event loop runs while
 * the window lives.
 */
#include "projector/Projector.h"

#include "common/Trailers.h"
#include "platform/UiSeam.h"
#include "player/TShockwaveFlash.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

const char* const NoMovieText = "This projector holds no movie.";

ProjectorWindow::ProjectorWindow(QWidget* parent) : QWidget(parent), m_flash(new TShockwaveFlash(this)) {
    m_flash->setObjectName(QStringLiteral("flash"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_flash);
}

std::unique_ptr<ProjectorWindow> OpenProjector(const QString& programPath, const QString& name) {
    QByteArray movie;
    auto window = std::make_unique<ProjectorWindow>();
    // A missing movie and bytes that hold no movie give the same message.
    if (!ReadProjectorMovie(programPath, &movie) || !window->flash()->SetMovieData(movie)) {
        window.reset();
        ui().MessageBox(nullptr, QString::fromLatin1(NoMovieText), QStringLiteral("Velmora"), MsgStyle::Stop);
        return nullptr;
    }
    window->setWindowTitle(name.isEmpty() ? QFileInfo(programPath).fileName() : name);

    // The frame size is rounded to whole pixels, at least 1 by 1: 550.4 by 400 gives 550 by 400,
    // which is then shrunk to fit the screen.
    QSize client(qMax(1, int(std::lround(window->flash()->MovieSize().width()))),
                 qMax(1, int(std::lround(window->flash()->MovieSize().height()))));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        client = client.boundedTo(screen->availableGeometry().size());
    window->resize(client);
    window->show();
    return window;
}

int RunProjector(const QString& programPath, const QString& name) {
    const std::unique_ptr<ProjectorWindow> window = OpenProjector(programPath, name);
    if (!window)
        return 1;
    return QApplication::exec();
}
