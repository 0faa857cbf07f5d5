#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

// Colour-key transparency: the pixels of exactly the key colour are see-through and let clicks
// through to what lies beneath; the region holds every other pixel.
QRegion OpaqueRegion(const QImage& surface, QRgb key);

// `picture` with its opaque pixels of exactly the key colour made fully transparent.
QImage KeyedOut(const QImage& picture, QRgb key);

// Whether a colour-keyed window must also leave its key pixels transparent. A window's shape cuts
// it wherever the window system draws windows straight to the screen (X11 without a compositor,
// Windows); where windows are composited, the shape may only bound the input (Wayland, and some X
// servers of Wayland sessions), and the pixels' alpha does the cutting. Both are applied then:
// the shape still takes the clicks away from the key pixels. Decided once, as the first
// colour-keyed window is made.
bool ColourKeyByAlpha();

// Readies a top-level `window` (before it is first shown) to be cut by alpha where
// ColourKeyByAlpha() says so: its background is left undrawn, and the window gets an alpha
// channel.
void PrepareColourKeyedWindow(QWidget* window);
