#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

// A TCP socket on the IPv4 loopback address, owned: closed when the object goes. Blocking calls
// made on one thread are woken by Shutdown from another.
namespace bridge::net {

class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Listens on 127.0.0.1 at `port`; port 0 lets the system choose.
    static Socket ListenLoopback(std::uint16_t port, std::error_code& error);
    // Waits for the next connection. When the process has no descriptor left for it, the
    // waiting connection is still taken and closed at once, so that its peer is not left
    // waiting for an answer that never comes, and `error` says why.
    Socket Accept(std::error_code& error);
    // Waits for bytes: how many arrived, 0 when the peer has closed, -1 on error.
    std::ptrdiff_t Receive(void* buffer, std::size_t size, std::error_code& error);
    // Writes all of `size` bytes.
    bool SendAll(const void* data, std::size_t size, std::error_code& error);
    // True when the peer has closed the connection and every byte it sent has been read.
    // Never waits.
    bool ClosedByPeer() const;
    // A connection: ends both directions, pending output is dropped, blocked calls return.
    void Shutdown();
    // A listening socket: a wait in Accept on another thread returns, and so does every later
    // Accept.
    void StopAccepting();

    bool Valid() const { return m_handle != Invalid; }
    std::uint16_t LocalPort() const;

private:
#ifdef _WIN32
    using Handle = std::uintptr_t;
    static constexpr Handle Invalid = ~Handle(0);
#else
    using Handle = int;
    static constexpr Handle Invalid = -1;
#endif
    explicit Socket(Handle handle) : m_handle(handle) {}
    void Close();

    Handle m_handle = Invalid;
};

// The system's text for a socket error, for the debug lines.
std::u16string ErrorText(const std::error_code& error);

// Readies the socket library, where the system needs that; returns false, and why in `failure`,
// when it cannot.
bool StartUp(std::error_code* failure = nullptr);

} // namespace bridge::net
