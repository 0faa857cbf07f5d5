#pragma once

class QString;
class QWidget;

// The program's confirmation question: a message box with no icon and the buttons Yes and No,
// modal over `parent`. True when the user answers Yes.
bool ConfirmYesNo(QWidget* parent, const QString& title, const QString& text);
