#include "ProgramOptions.h"

#include "MicroGameForm.h"
#include "WebEngineBrowser.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

void ShowPageNotificationsInTheTray() {
    browser::ShowPageNotificationsWith([](const QString& title, const QString& text) {
        if (auto* game = dynamic_cast<TForm2*>(Form2))
            game->ShowPageNotification(title, text);
    });
}

StartupOptions ProgramOptions(launcher::Endpoints endpoints) {
    // Windows that pages open go to the user's default web browser.
    auto engine = [sites = OwnChannelSites(endpoints)](QWidget* parent) -> browser::WebBrowser* {
        return new browser::WebEngineBrowser(
            parent, [](const QUrl& url) { QDesktopServices::openUrl(url); }, sites);
    };
    StartupOptions options = DesktopOptions(std::move(endpoints), std::move(engine));
    // The engine's own cache stands for the system's URL cache here; cookies stay.
    options.launcher.clearUrlCache = browser::ClearSharedHttpCache;
    options.endBrowsing = browser::EndSharedProfile;
    options.endAtOnce = browser::EngineInProgramProcess;
    ShowPageNotificationsInTheTray();
    return options;
}
