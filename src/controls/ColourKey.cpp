/*
 * Compares pixels with the key colour at full alpha, row by row, either gathering the runs between
 * matches into a region or clearing the matches in a copy. Both scans work on converted images, so
 * the caller's picture is unchanged. Window preparation rests on one cached answer, so it treats
 * each window of the process alike.
 */
#include "ColourKey.h"

#include "WindowSystem.h"

#include <QList>
#include <QRect>
#include <QWidget>

QRegion OpaqueRegion(const QImage& surface, QRgb key) {
    // Only an opaque pixel of the key colour is see-through.
    const QImage image = surface.convertToFormat(QImage::Format_ARGB32);
    // The key's own alpha is overridden: 0x00FF00FF and 0xFFFF00FF select the same pixels.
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
    // setRects needs sorted rectangles that do not overlap; the scan yields them top to bottom,
    // left to right.
    region.setRects(spans.constData(), static_cast<int>(spans.size()));
    return region;
}

QImage KeyedOut(const QImage& picture, QRgb key) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb wanted = key | 0xFF000000u; // opaque, so the same premultiplied
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == wanted)
                row[x] = 0;
    }
    return image;
}

bool ColourKeyByAlpha() {
    // Asked once: a window's alpha channel is chosen before it is first shown.
    static const bool composited = WindowsComposited();
    return composited;
}

void PrepareColourKeyedWindow(QWidget* window) {
    if (!ColourKeyByAlpha())
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAutoFillBackground(false);
}
