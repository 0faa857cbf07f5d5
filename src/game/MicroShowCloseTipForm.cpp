#include "MicroShowCloseTipForm.h"

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Form3"));
    setFixedSize(350, 133);
}
