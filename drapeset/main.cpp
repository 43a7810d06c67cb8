#include "drapeset/Unit1.h"
#include "platform/SystemFolders.h"

#include <QApplication>

int main(int argc, char** argv) {
    UseSafeTempAndRuntimeFolders();
    QApplication app(argc, argv);
    // Read through the path that always opens it; named as the user started it.
    return RunDrapeset(OwnProgramFile(), OwnProgramPath());
}
