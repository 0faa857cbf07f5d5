#pragma once

#include <QImage>
#include <QRegion>

// Colour-key transparency: the pixels of exactly the key colour are see-through and let clicks
// through to what lies beneath; the region holds every other pixel.
QRegion OpaqueRegion(const QImage& surface, QRgb key);
