#include "reelbox/MainForm.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Velmora"));
    resize(783, 532);
}
