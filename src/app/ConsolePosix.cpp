/*
 * Prints the answer to standard output unchanged, adding no newline.
 */
#include "CommandLine.h"

#include <cstdio>

void PrintAnswer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
}
