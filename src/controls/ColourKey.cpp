#include "ColourKey.h"

#include <QList>
#include <QRect>

QRegion OpaqueRegion(const QImage& surface, QRgb key) {
    // Only an opaque pixel of the key colour is see-through.
    const QImage image = surface.convertToFormat(QImage::Format_ARGB32);
    const QRgb wanted = key | 0xFF000000u;
    QList<QRect> spans;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && row[x] == wanted)
                ++x;
            const int start = x;
            while (x < image.width() && row[x] != wanted)
                ++x;
            if (x > start)
                spans.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(spans.constData(), static_cast<int>(spans.size()));
    return region;
}
