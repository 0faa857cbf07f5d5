// The code page of the running Windows system.
#include "AnsiCodePage.h"

#include <cstring>

#include <windows.h>

namespace text {

unsigned AnsiCodePage() {
    return GetACP();
}

// Appends the text in the system's ANSI code page after whatever the string already holds. UTF-8
// as the ANSI code page takes no best-fit flag, because Windows rejects the call with it.
void AppendAnsi(std::u16string_view wide, std::string& out) {
    // Windows treats a source length of zero as an error, so empty text stops here.
    if (wide.empty())
        return;
    const auto* src = reinterpret_cast<const wchar_t*>(wide.data());
    const int srcLen = static_cast<int>(wide.size());
    // No best-fit mapping: a character the code page lacks becomes the default character "?".
    const DWORD flags = AnsiCodePage() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // Without a buffer the call only counts the bytes. The explicit source length keeps a
    // terminating null out of the count and the output.
    const int size = WideCharToMultiByte(CP_ACP, flags, src, srcLen, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_ACP, flags, src, srcLen, out.data() + at, size, nullptr, nullptr);
}

void AppendAnsiFromUtf16Le(std::span<const std::uint8_t> bytes, std::string& out) {
    // Two bytes make one unit, so an odd last byte is dropped: 5 bytes give 2 units.
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    AppendAnsi(wide, out);
}

std::string ToAnsi(std::u16string_view wide) {
    std::string out;
    AppendAnsi(wide, out);
    return out;
}

namespace {

std::u16string Decode(unsigned codePage, std::string_view narrow) {
    if (narrow.empty())
        return {};
    const int srcLen = static_cast<int>(narrow.size());
    const int size = MultiByteToWideChar(codePage, 0, narrow.data(), srcLen, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(codePage, 0, narrow.data(), srcLen, reinterpret_cast<wchar_t*>(out.data()),
                        size);
    return out;
}

} // namespace

std::u16string FromAnsi(std::string_view narrow) {
    return Decode(CP_ACP, narrow);
}

std::u16string FromCodePage936(std::string_view narrow) {
    // Uses code page 936 whatever the system's own is.
    return Decode(936, narrow);
}

} // namespace text
