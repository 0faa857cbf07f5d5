#pragma once

// What the whole-program benchmarks set up alike: the program's options aimed at the bundled demo
// site, and the engine of a bare QWebEngineView made as the baselines need it.
#include "DemoServer.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace bench {

// The program's own options, with every endpoint on `site`.
inline StartupOptions DemoSiteOptions(const DemoServer& site) {
    const std::u16string origin = site.Origin().toStdU16String();
    return ProgramOptions({origin, origin, origin + u"/playgame_", origin + u"/index"});
}

// Before a bare view's application object exists: the engine's shared OpenGL contexts and, with
// `software`, Qt Quick's software drawing, as the program draws when the engine has no GPU.
inline void PrepareBareEngine(bool software) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace bench
