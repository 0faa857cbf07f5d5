#include "Startup.h"

#include "MicroGameForm.h"
#include "MicroShowCloseTipForm.h"
#include "TApplication.h"
#include "VarnelConfig.h"
#include "WebEngineBrowser.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineProfile>
#include <exception>
#include <utility>

StartupOptions ProgramOptions() {
    // Windows that pages open go to the user's default web browser.
    const auto engine = [](QWidget* parent) -> browser::WebBrowser* {
        return new browser::WebEngineBrowser(
            parent, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    };
    StartupOptions options;
    options.launcher.channelId = config::ChannelId;
    options.launcher.makeBrowser = engine;
    options.launcher.openUrl = [](const std::u16string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdU16String(url)));
    };
    // The engine's own cache stands for the system's URL cache here; cookies stay.
    options.launcher.clearUrlCache = [] { browser::SharedProfile()->clearHttpCache(); };
    options.launcher.shortcutShell = desktop::SystemShortcutShell();
    options.game.makeBrowser = engine;
    options.game.workArea = QGuiApplication::primaryScreen()->availableGeometry().size();
    return options;
}

int RunApplication(TApplication& app, StartupOptions options) {
    Application = &app;
    try {
        auto* launcher = new TForm1(std::move(options.launcher));
        Form1 = launcher;
        app.SetMainForm(launcher);
        launcher->FormCreate();
        Form2 = new TForm2(std::move(options.game));
        Form3 = new TForm3();
        launcher->show();
    } catch (const std::exception& e) {
        app.ShowException(QString::fromLocal8Bit(e.what()));
        return 0;
    } catch (...) {
        app.ShowException(QString());
        return 0;
    }
    app.exec();
    // The windows go before the application object and the browser profile it owns.
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
    return 0;
}
