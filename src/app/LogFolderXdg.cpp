#include "LogFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::filesystem::path LogFolder() {
    // A relative value is invalid by the base directory rules and is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::filesystem::path(state) / "varnel";
    // With no home in the environment, the user's own from the password database; never a
    // folder that other users share, where one of them could have put something in the log's
    // place. None found: no log.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".local/state/varnel";
}
