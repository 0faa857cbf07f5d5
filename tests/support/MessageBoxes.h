#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// What a message box showed.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // as the buttons read, in the box's order
    bool seen = false;
};

// Answers the next modal message box with `button` as soon as it shows, as the user would click
// it, and keeps what it showed in `seen` when given one.
inline void AnswerNextBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return AnswerNextBox(button, seen);
        if (seen) {
            QStringList texts;
            for (QAbstractButton* b : box->buttons())
                texts.append(b->text());
            *seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons(), texts,
                     true};
        }
        box->button(button)->click();
    });
}
