#pragma once

#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "WebBrowser.h"

class TApplication;

// What start-up builds the windows with; main takes the build's values, tests aim them at a
// local demo site or hand in fakes.
struct StartupOptions {
    LauncherSettings launcher;
    GameSettings game;
};

// The launcher's settings for the real program: the engine's browser, the user's default web
// browser for links, the engine's cache for the purge.
StartupOptions ProgramOptions();

// Creates the three windows in order, shows the launcher and runs the message loop. Returns the
// exit status, 0 on every way out.
int RunApplication(TApplication& app, StartupOptions options);
