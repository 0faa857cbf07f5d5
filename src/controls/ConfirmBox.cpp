/*
 * Blocks in the box's own event loop; Escape counts as No.
 */
#include "ConfirmBox.h"

#include <QMessageBox>

bool ConfirmYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}
