#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace browser {

// Where a popup window goes, as window managers cascade new windows: at `wanted` (centred over
// its opener) moved into `workArea`, and, where another popup is already there, `Step` pixels
// down and to the right of it, again and again, back to the work area's top left corner where
// the next step would leave it. `taken` are the other popups' places (their top left corners).
class PopupPlace {
public:
    static constexpr int Step = 32; // about a title bar's height

    static QPoint For(const QRect& wanted, const QList<QPoint>& taken, const QRect& workArea);
};

} // namespace browser
