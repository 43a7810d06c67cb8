/*
 * Starts the projector on its own program file and name, returning RunProjector's exit code.
 */
#include "platform/SystemFolders.h"
#include "projector/Projector.h"

#include <QApplication>

int main(int argc, char** argv) {
    UseSafeTempAndRuntimeFolders();
    QApplication app(argc, argv);
    return RunProjector(OwnProgramFile(), OwnProgramName());
}
