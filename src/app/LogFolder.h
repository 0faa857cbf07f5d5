#pragma once

#include <filesystem>

// The folder of the program's log in the user's own state folder: $XDG_STATE_HOME/varnel
// (~/.local/state/varnel by default), %LOCALAPPDATA%\Varnel on Windows. One implementation per
// platform.
std::filesystem::path LogFolder();
