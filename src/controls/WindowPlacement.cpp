#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget* window) {
    if (QScreen* screen = window->screen())
        window->move(screen->geometry().center() - window->rect().center());
}
