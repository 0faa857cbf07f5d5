#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// The system debug output: diagnostics written as single lines, never shown to the user.
namespace text {

// Writes one line. Control characters in it (line breaks among them) are written escaped, so
// that text from outside never splits a line or hides what follows it.
void DebugOutput(std::u16string_view line);

// `text` with every control character written visibly: \n, \r and \t as such, any other as
// \u and four hexadecimal digits. Line and paragraph separators count as control characters.
std::u16string SingleLine(std::u16string_view text);

// Where lines go instead of the system's debug output; an empty sink restores it. Returns the
// previous sink. Used by tests that read what was written.
using DebugSink = std::function<void(std::u16string_view)>;
DebugSink SetDebugSink(DebugSink sink);

// The current local date and time as the system writes it by default: short date, a blank,
// long time.
std::u16string LocalDateTimeText();

// The current local date and time, broken down.
std::tm LocalNow();

} // namespace text
