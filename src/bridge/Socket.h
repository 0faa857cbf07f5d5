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
    // Waits for the next connection.
    Socket Accept(std::error_code& error);
    // Waits for bytes: how many arrived, 0 when the peer has closed, -1 on error.
    std::ptrdiff_t Receive(void* buffer, std::size_t size, std::error_code& error);
    // Writes all of `size` bytes.
    bool SendAll(const void* data, std::size_t size, std::error_code& error);
    // Ends both directions: pending output is dropped, blocked calls return.
    void Shutdown();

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

// Readies the socket library, where the system needs that; returns false when it cannot.
bool StartUp();

} // namespace bridge::net
