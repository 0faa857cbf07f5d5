#pragma once

#include "Startup.h"

// The launcher's settings for the real program, fetching its pages from `endpoints`: the
// engine's browser, the user's default web browser for links, the engine's cache for the purge.
StartupOptions ProgramOptions(launcher::Endpoints endpoints = launcher::DefaultEndpoints());
