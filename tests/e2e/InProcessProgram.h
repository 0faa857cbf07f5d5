#pragma once

// The whole program in the test's own process, over the real browser engine and the demo site:
// its windows, a script's value in a page, and a run of the message loop with checks inside.
#include "DemoServer.h"
#include "LoopbackClient.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "PageValue.h"
#include "ProgramOptions.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <functional>

inline TForm1* Launcher() {
    return static_cast<TForm1*>(Form1);
}
inline TForm2* Game() {
    return static_cast<TForm2*>(Form2);
}

// The value of `script` in the top-level document of `b`'s page, in the page's own world.
inline QVariant Evaluate(browser::WebBrowser* b, const QString& script) {
    return PageValue(static_cast<browser::WebEngineBrowser*>(b)->View()->page(), script)
        .value_or(QVariant());
}

inline bool Waited(const std::function<bool()>& condition) {
    return RunUntil(condition, 20000);
}

// The widget of the engine that takes a page's input.
inline QWidget* PageWidget(browser::WebBrowser* b) {
    return static_cast<browser::WebEngineBrowser*>(b)->View()->focusProxy();
}

// Clicks the middle of the element `id` of `b`'s page with the mouse, as a user does: the page
// sees a user's gesture.
inline void ClickElement(browser::WebBrowser* b, const QString& id) {
    const QVariantList centre =
        Evaluate(b, QStringLiteral("(r => [r.x + r.width / 2, r.y + r.height / 2])("
                                   "document.getElementById('%1').getBoundingClientRect())")
                        .arg(id))
            .toList();
    QTest::mouseClick(PageWidget(b), Qt::LeftButton, {},
                      QPoint(centre.value(0).toInt(), centre.value(1).toInt()));
}

// The popup windows that the program shows (sign-in, payment), in the order they opened.
inline QList<QWidget*> PopupWindows() {
    QList<QWidget*> popups;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("PopupWindow") && w->isVisible())
            popups.append(w);
    return popups;
}

// Whether the launcher came to show the start page, as its address box says, and the page
// has loaded whole (the address box follows the page as soon as it commits).
inline bool StartPageShown() {
    return Waited([] {
        return Launcher()->isVisible() &&
               Launcher()
                   ->findChild<QLineEdit*>(QStringLiteral("Edit1"))
                   ->text()
                   .endsWith(QStringLiteral("/portal/start.html")) &&
               Evaluate(Launcher()->WebBrowser1(), QStringLiteral("document.readyState")) ==
                   QStringLiteral("complete");
    });
}

// The program's settings aimed at the demo site; windows that pages open go to `openWindow`.
inline StartupOptions DemoSiteOptions(const QString& siteOrigin,
                                      browser::WebEngineBrowser::WindowOpener openWindow = {}) {
    const std::u16string origin = siteOrigin.toStdU16String();
    const launcher::Endpoints endpoints{origin, origin, origin + u"/playgame_", origin + u"/index"};
    const auto engine =
        [openWindow, sites = OwnChannelSites(endpoints)](QWidget* parent) -> browser::WebBrowser* {
        return new browser::WebEngineBrowser(parent, openWindow, sites);
    };
    StartupOptions options;
    options.launcher.channelId = 1402;
    options.launcher.endpoints = endpoints;
    options.launcher.makeBrowser = engine;
    options.launcher.openUrl = [](const std::u16string&) {};
    options.launcher.clearUrlCache = browser::ClearSharedHttpCache;
    options.game.makeBrowser = engine;
    options.game.workArea = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The virtual display has no tray; these tests take one as given, so that hiding goes to
    // it and balloons are shown there. The desktop tests run with a real tray and with none.
    options.game.tray.available = [] { return true; };
    ShowPageNotificationsInTheTray();
    return options;
}

inline StartupOptions DemoSiteOptions(const DemoServer& site,
                                      browser::WebEngineBrowser::WindowOpener openWindow = {}) {
    return DemoSiteOptions(site.Origin(), std::move(openWindow));
}

// Runs the program with `script` running inside its message loop; the exit status. The bridge
// servers get free ports of their own.
inline int RunProgram(StartupOptions options, const std::function<void()>& script) {
    LauncherBridgePort = FreePortRun(3);
    GameBridgePort = static_cast<std::uint16_t>(LauncherBridgePort + 2);
    QTimer::singleShot(0, [script] {
        script();
        qApp->exit(0); // also when a check failed half-way
    });
    return RunApplication(*static_cast<TApplication*>(qApp), std::move(options));
}
