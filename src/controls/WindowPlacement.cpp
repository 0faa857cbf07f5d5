/*
 * Centres a window through a one-time event filter that the window owns as its child.
 */
#include "WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

class FirstShowCentring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            if (QScreen* screen = window->screen())
                window->move(screen->geometry().center() - window->rect().center());
            // Removed at once, since deleteLater waits for the event loop and another Show could
            // come first.
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void CentreOnFirstShow(QWidget* window) {
    window->installEventFilter(new FirstShowCentring(window));
}
