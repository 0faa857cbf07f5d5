#include "LogFolder.h"

#include <cstdlib>

std::filesystem::path LogFolder() {
    // A relative value is invalid by the base directory rules and is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::filesystem::path(state) / "varnel";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] ? home : "/tmp") / ".local/state/varnel";
}
