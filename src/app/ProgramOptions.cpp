#include "ProgramOptions.h"

#include "WebEngineBrowser.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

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
    return options;
}
