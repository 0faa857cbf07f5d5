/*
 * Answers from Qt's own keyboard state and widget tree.
 */
#include "InputState.h"

#include <QGuiApplication>
#include <QWidget>

namespace input {

bool CtrlDown() {
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

bool LiesInside(const QObject* target, const QWidget* container) {
    const auto* widget = qobject_cast<const QWidget*>(target);
    // Null on either side gives false, as does a widget in another window.
    return widget && container && container->isAncestorOf(widget);
}

} // namespace input
