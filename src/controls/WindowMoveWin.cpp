// Windows moves a window itself from any point of a drag: the toolkit's request is the way.
#include "WindowMove.h"

#include <QWindow>

bool StartWindowMove(QWindow* window, QPoint) {
    return window->startSystemMove();
}
