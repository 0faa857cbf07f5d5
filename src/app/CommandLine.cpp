/*
 * Turns the command line into a finished text, or into nothing when the program is to start as
 * usual. It only builds the string; printing it and ending the program are left to the caller.
 * Arguments are read left to right and the first match wins, so `--help --version` gives the help
 * text.
 */
#include "CommandLine.h"

#include "VarnelConfig.h"

#include <cstring>

std::optional<std::string> CommandLineAnswer(int argc, char** argv, std::string (*engine)()) {
    // Starts at 1 because argv[0] is by convention the program's name; without further arguments
    // the loop never runs.
    for (int i = 1; i < argc; ++i) {
        // The whole argument has to match, case included: `--version=1` is passed over. With a
        // null `engine` the answer is the product line alone.
        if (std::strcmp(argv[i], "--version") == 0)
            return std::string("Varnel ") + config::ProductVersion + "\n" +
                   (engine ? engine() + "\n" : std::string());
        if (std::strcmp(argv[i], "--help") == 0)
            return std::string("Usage: varnel [Qt options]\n"
                               "Varnel gives one browser game windows of its own: a launcher "
                               "with the game's start page,\n"
                               "and a game window with a tray icon and hot keys (F5 refresh, F9 "
                               "hide or show).\n\n"
                               "  --help     print this and exit\n"
                               "  --version  print the version and exit\n"
                               "Any other argument goes to Qt, such as -platform or -style.\n"
#ifdef _WIN32
                               "\nThe program's log: %LOCALAPPDATA%\\Varnel\\varnel.log\n"
                               "\nEnvironment:\n"
#else
                               "\nThe program's log: $XDG_STATE_HOME/varnel/varnel.log\n"
                               "(~/.local/state/varnel/varnel.log by default).\n"
                               "\nEnvironment:\n"
                               "  XDG_STATE_HOME              where the log's folder is\n"
                               "  XDG_DATA_HOME, XDG_CACHE_HOME\n"
                               "                              where the browser profile and its "
                               "cache are\n"
#endif
                               "  QTWEBENGINE_CHROMIUM_FLAGS  options for the browser engine, "
                               "kept before the program's own\n"
                               "\nExit status: 0 at every way out (the exit button, the "
                               "launcher's close button,\n"
                               "the session's end, a request to end).\n");
    }
    return std::nullopt;
}
