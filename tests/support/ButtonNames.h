#pragma once

#include "TGraphicBtn.h"

#include <QAccessible>
#include <QMap>
#include <QString>
#include <QWidget>

// What assistive technology calls each skinned button of `window`, by the button's object name.
inline QMap<QString, QString> ButtonNames(const QWidget* window) {
    QMap<QString, QString> names;
    for (TGraphicButton* button : window->findChildren<TGraphicButton*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        names.insert(button->objectName(), face && face->role() == QAccessible::Button
                                               ? face->text(QAccessible::Name)
                                               : QStringLiteral("(not a push button)"));
    }
    return names;
}
