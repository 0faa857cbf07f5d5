/*
 * Turns text into single escaped lines and hands each to the installed sink or, without one, to
 * the platform's WriteSystemDebugLine. One mutex guards the sink while it is swapped and while it
 * runs. The local time helpers here supply the broken-down time and its text in the system's
 * format.
 */
#include "DebugOutput.h"

#include <ctime>
#include <cwchar>
#include <mutex>

namespace text {

void WriteSystemDebugLine(std::u16string_view line); // one per platform

namespace {
std::mutex sinkMutex;
// Built on first use, so it is ready even for a caller that runs during static initialisation.
DebugSink& Sink() {
    static DebugSink sink;
    return sink;
}
} // namespace

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard lock(sinkMutex);
    // The swap leaves the previous sink in the parameter, which is then returned.
    std::swap(Sink(), sink);
    return sink;
}

std::u16string SingleLine(std::u16string_view text) {
    const auto isControl = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    };
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        out += u'\\';
        switch (c) {
        case u'\n':
            out += u'n';
            break;
        case u'\r':
            out += u'r';
            break;
        case u'\t':
            out += u't';
            break;
        default:
            out += u'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                out += u"0123456789ABCDEF"[(c >> shift) & 0xF];
        }
    }
    return out;
}

void DebugOutput(std::u16string_view line) {
    const std::u16string single = SingleLine(line);
    {
        std::lock_guard lock(sinkMutex);
        // The sink runs with the mutex held, so it must not call DebugOutput or SetDebugSink
        // itself. In return, once SetDebugSink is back, the old sink is no longer running.
        if (Sink()) {
            Sink()(single);
            return;
        }
    }
    WriteSystemDebugLine(single);
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::u16string LocalDateTimeText() {
    const std::tm local = LocalNow();
    wchar_t buffer[128];
    // The result is 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], L"%x %X", &local);
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<char32_t>(buffer[i]);
        // Where wchar_t has 32 bits, a character above U+FFFF must be split into a surrogate pair.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace text
