/*
 * Sends a line to the Windows debug output, copied to be null-terminated.
 */
#include "DebugOutput.h"

#include <windows.h>

namespace text {

void WriteSystemDebugLine(std::u16string_view line) {
    std::wstring text(line.begin(), line.end());
    OutputDebugStringW(text.c_str());
}

} // namespace text
