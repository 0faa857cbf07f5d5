#include "LauncherSurface.h"

#include "ColourKey.h"

LauncherSurface LoadLauncherSurface() {
    LauncherSurface surface;
    surface.picture = QImage(QStringLiteral(":/launcher/background.png"));
    // Opaque black is the key: those pixels are see-through, clicks included.
    surface.opaque = OpaqueRegion(surface.picture, qRgb(0, 0, 0));
    if (ColourKeyByAlpha()) {
        surface.picture = KeyedOut(surface.picture, qRgb(0, 0, 0));
        return surface;
    }
    // A picture whose alpha is full everywhere looks the same without it, and paints faster.
    const QImage argb = surface.picture.convertToFormat(QImage::Format_ARGB32);
    bool everyPixelOpaque = true;
    for (int y = 0; y < argb.height() && everyPixelOpaque; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            everyPixelOpaque &= qAlpha(row[x]) == 255;
    }
    if (everyPixelOpaque)
        surface.picture = argb.convertToFormat(QImage::Format_RGB32);
    return surface;
}

std::shared_future<LauncherSurface> PrepareLauncherSurface() {
    return std::async(std::launch::async, LoadLauncherSurface).share();
}
