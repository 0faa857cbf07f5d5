#include "CommandLine.h"

#include "VarnelConfig.h"

#include <cstring>

std::optional<std::string> CommandLineAnswer(int argc, char** argv, std::string (*engine)()) {
    for (int i = 1; i < argc; ++i) {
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
                               "\nThe program's log: %LOCALAPPDATA%\\Varnel\\varnel.log\n");
#else
                               "\nThe program's log: $XDG_STATE_HOME/varnel/varnel.log\n"
                               "(~/.local/state/varnel/varnel.log by default).\n");
#endif
    }
    return std::nullopt;
}
