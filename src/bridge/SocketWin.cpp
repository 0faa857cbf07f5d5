// The bridge's sockets on Winsock.
#include "AnsiCodePage.h"
#include "Socket.h"

#include <algorithm>
#include <climits>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace bridge::net {
namespace {

std::error_code LastError() {
    return {WSAGetLastError(), std::system_category()};
}

// A reply that the peer has made no room for within this time ends its connection, so that
// Stop never waits on a peer that stopped reading.
constexpr DWORD SendTimeoutMs = 5000;

// Sockets are not handed down to programs that the process starts, as on POSIX.
void KeepFromChildren(SOCKET handle) {
    ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

bool StartUp(std::error_code* failure) {
    static const int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (failure)
        *failure = std::error_code(result, std::system_category());
    return result == 0;
}

void Socket::Close() {
    if (m_handle != Invalid)
        ::closesocket(static_cast<SOCKET>(m_handle));
    m_handle = Invalid;
}

Socket Socket::ListenLoopback(std::uint16_t port, std::error_code& error) {
    const SOCKET handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET) {
        error = LastError();
        return {};
    }
    Socket s(static_cast<Handle>(handle));
    KeepFromChildren(handle);
    // No other program may listen on the port beside us, nor we beside it.
    const BOOL on = TRUE;
    ::setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
    const sockaddr_in address = Loopback(port);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(handle, SOMAXCONN) != 0) {
        error = LastError();
        return {};
    }
    error.clear();
    return s;
}

Socket Socket::Accept(std::error_code& error) {
    const SOCKET handle = ::accept(static_cast<SOCKET>(m_handle), nullptr, nullptr);
    if (handle == INVALID_SOCKET) {
        error = LastError();
        // Where the connection stays waiting, the next call would fail at once again: give the
        // system a moment rather than spin.
        if (error.value() == WSAEMFILE || error.value() == WSAENOBUFS)
            ::Sleep(50);
        return {};
    }
    KeepFromChildren(handle);
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&SendTimeoutMs),
                 sizeof SendTimeoutMs);
    error.clear();
    return Socket(static_cast<Handle>(handle));
}

std::ptrdiff_t Socket::Receive(void* buffer, std::size_t size, std::error_code& error) {
    const int n = ::recv(static_cast<SOCKET>(m_handle), static_cast<char*>(buffer),
                         static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
    if (n == SOCKET_ERROR) {
        error = LastError();
        return -1;
    }
    error.clear();
    return n;
}

bool Socket::SendAll(const void* data, std::size_t size, std::error_code& error) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const int n = ::send(static_cast<SOCKET>(m_handle), p,
                             static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
        if (n == SOCKET_ERROR) {
            error = LastError();
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    error.clear();
    return true;
}

bool Socket::ClosedByPeer() const {
    // Readable, and a look at what waits finds the end: the peek cannot block then.
    WSAPOLLFD p{static_cast<SOCKET>(m_handle), POLLRDNORM, 0};
    if (::WSAPoll(&p, 1, 0) != 1 || !(p.revents & (POLLRDNORM | POLLHUP)))
        return false;
    char byte;
    return ::recv(static_cast<SOCKET>(m_handle), &byte, 1, MSG_PEEK) == 0;
}

void Socket::Shutdown() {
    if (m_handle == Invalid)
        return;
    ::shutdown(static_cast<SOCKET>(m_handle), SD_BOTH);
    // A receive or send that another thread waits in does not end with the shutdown here.
    ::CancelIoEx(reinterpret_cast<HANDLE>(m_handle), nullptr);
}

void Socket::StopAccepting() {
    if (m_handle == Invalid)
        return;
    // Shutting a listening socket down does not end a waiting accept here; a connection does.
    // The listener takes it, sees that it is to stop, and closes it.
    const SOCKET waker = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (waker == INVALID_SOCKET)
        return;
    const sockaddr_in address = Loopback(LocalPort());
    ::connect(waker, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::closesocket(waker);
}

std::uint16_t Socket::LocalPort() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(static_cast<SOCKET>(m_handle), reinterpret_cast<sockaddr*>(&address),
                      &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::u16string ErrorText(const std::error_code& error) {
    return text::FromAnsi(error.message());
}

} // namespace bridge::net
