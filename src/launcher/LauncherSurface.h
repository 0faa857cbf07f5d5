#pragma once

#include <QImage>
#include <QRegion>
#include <future>

// The launcher's background picture and the part of the window that its colour key leaves
// opaque; where the key is cut by alpha as well, the picture's key pixels are transparent.
// Decoding the picture is the largest piece of building the launcher, so the program starts it
// on a thread of its own while the launcher's widgets are being built.
struct LauncherSurface {
    QImage picture;
    QRegion opaque;
};

LauncherSurface LoadLauncherSurface();
std::shared_future<LauncherSurface> PrepareLauncherSurface();
