#include "drapeset/Unit1.h"
#include "platform/SystemFolders.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunDrapeset(OwnProgramFile());
}
