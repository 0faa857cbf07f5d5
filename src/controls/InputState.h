#pragma once

class QObject;
class QWidget;

// What the windows' message filters ask of the keyboard and of the widget tree.
namespace input {

// Whether a Ctrl key is held down now.
bool CtrlDown();

// Whether `target`, the receiver of a message, is `container` or lies inside it.
bool LiesInside(const QObject* target, const QWidget* container);

} // namespace input
