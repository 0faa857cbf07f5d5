#pragma once

#include "Startup.h"

// The launcher's settings for the real program, fetching its pages from `endpoints`: the
// engine's browser, the user's default web browser for links, the engine's cache for the purge.
StartupOptions ProgramOptions(launcher::Endpoints endpoints = launcher::DefaultEndpoints());

// The notifications of the pages that the player allowed to send them show as balloons of the
// game window's tray icon, while a game runs.
void ShowPageNotificationsInTheTray();
