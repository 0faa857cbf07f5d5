#pragma once

class QWidget;

// Places a top-level window in the middle of its screen when it is first shown, as a window that
// starts centred on the screen; later shows leave it where it was moved to.
void CentreOnFirstShow(QWidget* window);
