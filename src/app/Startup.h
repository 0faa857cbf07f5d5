#pragma once

#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "WebBrowser.h"

#include <functional>
#include <memory>
#include <string>

class TApplication;

namespace browser {
class ChannelSites;
}

// What start-up builds the windows with; main takes the build's values, tests aim them at a
// local demo site or hand in fakes.
struct StartupOptions {
    LauncherSettings launcher;
    GameSettings game;
    // Run once the windows are gone, at every end: what the browser keeps is written and let go.
    std::function<void()> endBrowsing;
    // Whether the process ends at once after that: the browser engine runs in the program's own
    // process, and waits at the process's end for its pages' scripts, which may never return.
    std::function<bool()> endAtOnce;
};

// Opens the program's log in the user's state folder and writes the start's line: the
// program's version and `engine`, the browser engine's.
void OpenProgramLog(const std::string& engine);

// The sites whose top-level pages talk to the client through the page's channel: those of
// `endpoints`, to which the game's own site is added when a game starts.
std::shared_ptr<browser::ChannelSites> OwnChannelSites(const launcher::Endpoints& endpoints);

// The settings of the program on this desktop, with browsers made by `makeBrowser`: the build's
// channel, links in the user's default web browser, the desktop shortcut, the primary screen's
// work area. Emptying the browser's cache is left to the caller.
StartupOptions DesktopOptions(launcher::Endpoints endpoints, browser::BrowserFactory makeBrowser);

// Creates the three windows in order, shows the launcher and runs the message loop. Returns the
// exit status, 0 on every way out.
int RunApplication(TApplication& app, StartupOptions options);
