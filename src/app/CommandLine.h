#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program takes no command line of its own but --version and --help, which print and end
// it before any window opens. Every other argument is left to Qt (-platform, -style, ...).
// Returns what to print for those two, or nothing. `engine` names the browser engine the
// program runs on, for --version; empty where it has none.
std::optional<std::string> CommandLineAnswer(int argc, char** argv, std::string_view engine = {});
