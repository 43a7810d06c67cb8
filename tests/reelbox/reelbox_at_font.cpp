#include "reelbox/Program.h"

#include <QApplication>
#include <QFont>

// Runs reelbox with its font at the point size given first on the command line, as a desktop with a larger
// font would hand it over: for looking at the windows by eye. Not a test.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) {
        QFont font = QApplication::font();
        font.setPointSize(QByteArray(argv[1]).toInt());
        QApplication::setFont(font);
    }
    return RunReelbox(1, argv);
}
