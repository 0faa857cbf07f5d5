#pragma once

#include "Socket.h"

#include <cstdint>
#include <string>
#include <string_view>

// A plain blocking TCP client on 127.0.0.1, as the page's plug-in would be, with a receive
// timeout so a test never hangs.
class LoopbackClient {
public:
    LoopbackClient() = default;
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // A receive buffer of `receiveBuffer` bytes when it is not 0, as a peer that reads little
    // would have.
    bool Connect(std::uint16_t port, int receiveBuffer = 0);
    bool Send(std::string_view bytes);
    // Reads until `size` bytes came, the peer closed or the time ran out.
    std::string Receive(std::size_t size, int timeoutMs = 3000);
    // True when the peer closes the connection (or resets it) within the time.
    bool WaitClosed(int timeoutMs = 3000);
    void ShutdownWrite();
    // Ends both directions; a Send blocked on another thread returns.
    void Shutdown();

private:
    int m_fd = -1;
};

// Holds a port on 127.0.0.1, listening as the bridge does, so that a server has to probe past it.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port);
    bool Held() const { return m_socket.Valid(); }

private:
    bridge::net::Socket m_socket;
};

// Text as the page's plug-in sends it: UTF-16, little-endian.
std::string Utf16(std::u16string_view text);

// A port from which `count` ports in a row are free, or 0.
std::uint16_t FreePortRun(int count);
