#pragma once

#include <optional>
#include <string>

// The program takes no command line of its own but --version and --help, which print and end
// it before any window opens. Every other argument is left to Qt (-platform, -style, ...).
// Returns what to print for those two, or nothing. `engine`, asked for --version only, names the
// browser engine the program runs on; a program without one passes none.
std::optional<std::string> CommandLineAnswer(int argc, char** argv,
                                             std::string (*engine)() = nullptr);

// Writes `text` where the user who started the program reads it: standard output, and on
// Windows, where a windowed program started from a console has no standard output of its own,
// that console. One implementation per platform.
void PrintAnswer(const std::string& text);
