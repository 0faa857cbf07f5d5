#include "PopupPlace.h"

#include <algorithm>

namespace browser {
namespace {

// A window there covers one at `other` all but a sliver: the window manager may have moved
// either by a few pixels for its frame.
bool Covers(QPoint place, QPoint other) {
    return (place - other).manhattanLength() < PopupPlace::Step / 2;
}

// `r` moved into `area` as far as it fits; its top left corner at the area's where it is larger.
QRect Inside(QRect r, const QRect& area) {
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

} // namespace

QPoint PopupPlace::For(const QRect& wanted, const QList<QPoint>& taken, const QRect& workArea) {
    QRect place = Inside(wanted, workArea);
    const auto free = [&] {
        return std::none_of(taken.begin(), taken.end(),
                            [&](QPoint other) { return Covers(place.topLeft(), other); });
    };
    // Each step passes one taken place at most, and a full round of them ends at a free one or
    // where it started.
    for (qsizetype tries = 0; tries <= 2 * taken.size() && !free(); ++tries) {
        const QRect next = place.translated(Step, Step);
        place = Inside(next, workArea) == next
                    ? next
                    : Inside(QRect(workArea.topLeft(), place.size()), workArea);
    }
    return place.topLeft();
}

} // namespace browser
