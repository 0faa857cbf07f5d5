// The code page through glibc's iconv, for systems that have no ANSI code page of their own.
#include "AnsiCodePage.h"
#include "VarnelConfig.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

// One converter per thread and direction: the bridge converts on every connection's thread, and
// opening a descriptor per message would cost more than the conversion itself.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in` and appends to `out`. `unitSize` is the size of one input code unit, so that
    // an unconvertible unit can be stepped over; `substitute` replaces it.
    template <typename Out>
    void Run(const char* in, std::size_t inLeft, std::size_t unitSize, Out& out,
             std::string_view substitute) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        auto* src = const_cast<char*>(in);
        while (inLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            Append(out, buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one unit the code page cannot take (or a truncated sequence).
            Append(out, substitute.data(), substitute.size());
            const std::size_t skip = std::min(SkipLength(src, inLeft, unitSize), inLeft);
            src += skip;
            inLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    static std::size_t SkipLength(const char* src, std::size_t left, std::size_t unitSize) {
        if (unitSize == 2 && left >= 4) {
            const auto lo = static_cast<unsigned char>(src[0]);
            const auto hi = static_cast<unsigned char>(src[1]);
            const char16_t unit = static_cast<char16_t>(lo | (hi << 8));
            const auto lo2 = static_cast<unsigned char>(src[2]);
            const auto hi2 = static_cast<unsigned char>(src[3]);
            const char16_t next = static_cast<char16_t>(lo2 | (hi2 << 8));
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
                return 4;
        }
        return unitSize;
    }
    static void Append(std::string& out, const char* p, std::size_t n) { out.append(p, n); }
    static void Append(std::u16string& out, const char* p, std::size_t n) {
        for (std::size_t i = 0; i + 1 < n; i += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(p[i]) |
                                         (static_cast<unsigned char>(p[i + 1]) << 8));
    }

    iconv_t m_cd;
};

std::string IconvName() {
    const unsigned cp = AnsiCodePage();
    return cp == 65001 ? std::string("UTF-8") : "CP" + std::to_string(cp);
}

Converter& ToAnsiConverter() {
    thread_local Converter converter(IconvName().c_str(), "UTF-16LE");
    return converter;
}

Converter& FromAnsiConverter() {
    thread_local Converter converter("UTF-16LE", IconvName().c_str());
    return converter;
}

} // namespace

unsigned AnsiCodePage() {
    return config::AnsiCodePage;
}

namespace {

// Whether the unit whose little-endian bytes start at `i` is ASCII.
bool IsAsciiUnit(std::span<const std::uint8_t> bytes, std::size_t i) {
    return bytes[i] < 0x80 && bytes[i + 1] == 0;
}

// Appends the run of ASCII units, given as little-endian bytes, that starts at `i` (even) to
// `out`; returns where it ends. A run may be a whole bridge message, so with SSE2 it goes
// sixteen units at a time: checked (no high byte, no top bit of a low byte), packed to their low
// bytes, gathered in a buffer that is appended whenever it fills.
std::size_t CopyAsciiUnits(std::span<const std::uint8_t> bytes, std::size_t i, std::size_t end,
                           std::string& out) {
    const std::uint8_t* const data = bytes.data();
#if defined(__SSE2__)
    alignas(16) char buffer[1024];
    std::size_t held = 0;
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 32 <= end; i += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(
                _mm_and_si128(_mm_or_si128(first, second), notAscii), _mm_setzero_si128())) != 0xFFFF)
            break;
        if (held == sizeof buffer)
            out.append(buffer, std::exchange(held, 0));
        _mm_store_si128(reinterpret_cast<__m128i*>(buffer + held), _mm_packus_epi16(first, second));
        held += 16;
    }
    out.append(buffer, held);
#endif
    for (; i < end && IsAsciiUnit(bytes, i); i += 2)
        out += static_cast<char>(data[i]);
    return i;
}

} // namespace

void AppendAnsiFromUtf16Le(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t end = bytes.size() & ~std::size_t(1);
    out.reserve(out.size() + end / 2);
    std::size_t i = 0;
    while (i < end) {
        // ASCII as it is; each run of other units straight from the bytes into the converter.
        i = CopyAsciiUnits(bytes, i, end, out);
        std::size_t run = i;
        while (run < end && !IsAsciiUnit(bytes, run))
            run += 2;
        if (run > i)
            ToAnsiConverter().Run(reinterpret_cast<const char*>(bytes.data()) + i, run - i, 2, out,
                                  "?");
        i = run;
    }
}

std::string ToAnsi(std::u16string_view wide) {
    std::string out;
    AppendAnsi(wide, out);
    return out;
}

void AppendAnsi(std::u16string_view wide, std::string& out) {
    if constexpr (std::endian::native == std::endian::little) {
        AppendAnsiFromUtf16Le({reinterpret_cast<const std::uint8_t*>(wide.data()), wide.size() * 2},
                              out);
    } else {
        std::basic_string<std::uint8_t> bytes;
        for (const char16_t c : wide) {
            bytes += static_cast<std::uint8_t>(c & 0xFF);
            bytes += static_cast<std::uint8_t>(c >> 8);
        }
        AppendAnsiFromUtf16Le(bytes, out);
    }
}

namespace {

// Every ANSI code page keeps ASCII as it is, so text of ASCII alone needs no converter.
bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string Decode(std::string_view narrow, Converter& converter) {
    if (AllAscii(narrow))
        return std::u16string(narrow.begin(), narrow.end());
    std::u16string out;
    out.reserve(narrow.size());
    static constexpr char question[] = {'?', '\0'};
    converter.Run(narrow.data(), narrow.size(), 1, out, std::string_view(question, 2));
    return out;
}

} // namespace

std::u16string FromAnsi(std::string_view narrow) {
    return Decode(narrow, FromAnsiConverter());
}

std::u16string FromCodePage936(std::string_view narrow) {
    thread_local Converter converter("UTF-16LE", "CP936");
    return Decode(narrow, converter);
}

} // namespace text
