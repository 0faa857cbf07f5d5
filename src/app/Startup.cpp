#include "Startup.h"

#include "ChannelSites.h"
#include "EndDeadline.h"
#include "LogFile.h"
#include "LogFolder.h"
#include "MicroGameForm.h"
#include "MicroShowCloseTipForm.h"
#include "ProcessSetup.h"
#include "ShortcutInstaller.h"
#include "TApplication.h"
#include "VarnelConfig.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

std::shared_ptr<browser::ChannelSites> OwnChannelSites(const launcher::Endpoints& endpoints) {
    QStringList addresses;
    for (const std::u16string* address :
         {&endpoints.startPageRedirectBase, &endpoints.linkRedirectBase, &endpoints.gamePagePrefixA,
          &endpoints.gamePagePrefixB})
        addresses.append(QString::fromStdU16String(*address));
    return std::make_shared<browser::ChannelSites>(addresses);
}

StartupOptions DesktopOptions(launcher::Endpoints endpoints, browser::BrowserFactory makeBrowser) {
    StartupOptions options;
    options.launcher.endpoints = std::move(endpoints);
    options.launcher.channelId = config::ChannelId;
    options.launcher.makeBrowser = makeBrowser;
    options.launcher.openUrl = [](const std::u16string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdU16String(url)));
    };
    options.launcher.shortcutShell = desktop::SystemShortcutShell();
    options.game.makeBrowser = std::move(makeBrowser);
    options.game.workArea = QGuiApplication::primaryScreen()->availableGeometry().size();
    return options;
}

void OpenProgramLog(const std::string& engine) {
    const std::filesystem::path folder = LogFolder();
    if (folder.empty())
        return;
    constexpr std::uintmax_t fileBytes = 256 * 1024;
    constexpr int files = 3;
    text::SetLog(std::make_shared<text::LogFile>(folder, "varnel", fileBytes, files));
    std::string line = std::string("start: Varnel ") + config::ProductVersion;
    if (!engine.empty())
        line += "; " + engine;
    text::Log(QString::fromStdString(line).toStdU16String());
}

namespace {

// How long the windows and the browser profile have to go, once the program ends: the whole end
// takes no longer than 5 s whatever a page does.
constexpr std::chrono::milliseconds EndTime{4000};

// The windows go before the browser profile (StartupOptions::endBrowsing) and the application
// object, so that the engine ends the profile with nothing still using it.
void DeleteWindows() {
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
}

} // namespace

int RunApplication(TApplication& app, StartupOptions options) {
    Application = &app;
    TForm1* launcher = nullptr;
    // After the message loop, or where the session's end leaves no loop to return to.
    auto teardown = [&options, done = false]() mutable {
        if (std::exchange(done, true))
            return;
        {
            const EndDeadline deadline(EndTime);
            DeleteWindows();
            if (options.endBrowsing)
                options.endBrowsing();
        }
        text::Log(u"end: windows closed, browser profile written");
        if (options.endAtOnce && options.endAtOnce())
            EndNow();
    };
    QObject sessionEndWatch; // the watch goes with this function's teardown
    const auto failed = [&](const QString& message) {
        // The launcher's creation handler may have started its server and timer already:
        // nothing of the program goes on while the report is up, nor after it.
        if (launcher) {
            launcher->Timer1.stop();
            launcher->StopBridgeServer();
        }
        app.ShowException(message);
        teardown();
        return 0;
    };
    try {
        launcher = new TForm1(std::move(options.launcher));
        Form1 = launcher;
        app.SetMainForm(launcher);
        launcher->FormCreate();
        auto* game = new TForm2(std::move(options.game));
        Form2 = game;
        Form3 = new TForm3();
        // Ended from outside (the session closing, Ctrl+C): the way the launcher's close
        // button ends it, with the game's server stopped as well. Installed once the browser
        // engine has started, which sets the signals up its own way when it does.
        const auto end = [launcher, game] {
            game->StopBridgeServer();
            launcher->GraphicButton5Click();
        };
        OnEndRequest(launcher, [end] {
            text::Log(u"end: asked to end from outside");
            end();
        });
        OnSessionEnd(&sessionEndWatch, [end, &teardown] {
            text::Log(u"end: the session ends");
            end();
            teardown();
            // The windows are gone, and the message may have come inside a loop of one of them
            // (the exit box, a page's dialog, the cache's emptying): nothing may return there.
            // The system would end the process the moment the message is answered anyway.
            EndNow();
        });
        // What the launcher's first page does not need waits until it is there.
        QObject::connect(launcher, &TForm1::Started, &app, [&app, game] {
            app.UseThemeIcon();
            game->TrayIcon1.Prepare();
        });
        launcher->show();
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(QString());
    }
    app.exec();
    teardown();
    return 0;
}
