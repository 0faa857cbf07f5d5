/*
 * Encodes text as little-endian UTF-16 bytes and finds free loopback ports by briefly listening on
 * them.
 */
#include "LoopbackClient.h"

std::string Utf16(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

PortHolder::PortHolder(std::uint16_t port) {
    std::error_code error;
    if (bridge::net::StartUp())
        m_socket = bridge::net::Socket::ListenLoopback(port, error);
}

std::uint16_t FreePortRun(int count) {
    for (std::uint16_t base = 20000; base < 60000; base = static_cast<std::uint16_t>(base + 97)) {
        // Each PortHolder here is a temporary that gives its port back at once, so the run is
        // found free but not reserved.
        bool free = true;
        for (int i = 0; i < count && free; ++i)
            free = PortHolder(static_cast<std::uint16_t>(base + i)).Held();
        if (free)
            return base;
    }
    return 0;
}
