#pragma once

// What the whole-program benchmarks set up alike: the program's options aimed at the bundled demo
// site, the engine of a bare QWebEngineView made as the baselines need it, and a page's script
// values read back.
#include "DemoServer.h"
#include "ProcessMeasure.h"
#include "ProgramOptions.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QQuickWindow>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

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

// The value of `script` in `page`, waited for.
inline QVariant Evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    WaitFor([&] { return done; }, 10000);
    return result;
}

// A bare view of `size` with the engine flags the program chooses, drawing the demo site's `page`
// (drawn with the display's OpenGL), handed to `run`; `beforeLoad`, where given, readies the page
// before its first document comes.
inline int
RunBareView(int argc, char** argv, const QString& page, QSize size,
            const std::function<void(QWebEnginePage*)>& run,
            const std::function<void(QWebEnginePage*, const QString& origin)>& beforeLoad = {}) {
    PrepareBareEngine(false);
    QApplication app(argc, argv);
    browser::ChooseEngineFlags(); // the engine's flags as the program sets them
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    QWebEngineView view;
    view.resize(size);
    view.show();
    if (beforeLoad)
        beforeLoad(view.page(), site.Origin());
    view.load(QUrl(site.Origin() + page));
    run(view.page());
    return 0;
}

} // namespace bench
