#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The system's ANSI code page: the 8-bit encoding that the launcher's URL tests, the shortcut
// installer and the bridge's replies work in. Outside Windows it is a build setting (936 unless
// configured otherwise); on Windows it is whatever GetACP() reports.
namespace text {

unsigned AnsiCodePage();

// UTF-16 to the code page. A character the code page lacks becomes "?", so does a lone surrogate.
std::string ToAnsi(std::u16string_view wide);
// The same, appended to `out`.
void AppendAnsi(std::u16string_view wide, std::string& out);
// The same for UTF-16 given as its bytes, two a unit, little-endian, read where they lie (an odd
// last byte takes no part).
void AppendAnsiFromUtf16Le(std::span<const std::uint8_t> bytes, std::string& out);

// The code page to UTF-16. A byte sequence that the code page does not define becomes "?".
std::u16string FromAnsi(std::string_view narrow);

// Bytes of code page 936 to UTF-16, whatever the system's code page: the program holds some of
// its own Chinese texts that way, and they read the same on an English or a Traditional-Chinese
// system. Undefined sequences become "?".
std::u16string FromCodePage936(std::string_view narrow);

// Plain UTF-16 <-> UTF-8, for logs and for handing text to APIs that speak UTF-8.
std::string ToUtf8(std::u16string_view wide);
std::u16string FromUtf8(std::string_view utf8);

} // namespace text
