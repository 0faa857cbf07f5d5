#include "AnsiCodePage.h"
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bridge::net {
namespace {
std::error_code LastError() {
    return {errno, std::system_category()};
}
} // namespace

bool StartUp() {
    return true;
}

void Socket::Close() {
    if (m_handle != Invalid)
        ::close(m_handle);
    m_handle = Invalid;
}

Socket Socket::ListenLoopback(std::uint16_t port, std::error_code& error) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.Valid()) {
        error = LastError();
        return {};
    }
    // A port whose last connections linger in TIME_WAIT is still free to listen on; a port that
    // another socket listens on is not.
    const int on = 1;
    ::setsockopt(s.m_handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.m_handle, SOMAXCONN) != 0) {
        error = LastError();
        return {};
    }
    error.clear();
    return s;
}

Socket Socket::Accept(std::error_code& error) {
    for (;;) {
        const int handle = ::accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle >= 0) {
            error.clear();
            return Socket(handle);
        }
        if (errno != EINTR) {
            error = LastError();
            return {};
        }
    }
}

std::ptrdiff_t Socket::Receive(void* buffer, std::size_t size, std::error_code& error) {
    for (;;) {
        const ssize_t n = ::recv(m_handle, buffer, size, 0);
        if (n >= 0) {
            error.clear();
            return n;
        }
        if (errno != EINTR) {
            error = LastError();
            return -1;
        }
    }
}

bool Socket::SendAll(const void* data, std::size_t size, std::error_code& error) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(m_handle, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = LastError();
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    error.clear();
    return true;
}

void Socket::Shutdown() {
    if (m_handle != Invalid)
        ::shutdown(m_handle, SHUT_RDWR);
}

std::uint16_t Socket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::u16string ErrorText(const std::error_code& error) {
    return text::FromUtf8(error.message());
}

} // namespace bridge::net
