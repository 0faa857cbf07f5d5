#include "AnsiCodePage.h"
#include "Socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bridge::net {
namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

// One descriptor held back for the moment the process has run out: closing it makes room to
// take a waiting connection and close it at once. Descriptors are counted per process, so one
// reserve serves every listener. Another thread may take the freed descriptor before the reserve
// takes it back; the reserve is then taken again as soon as there is room, at the next accept.
class DescriptorReserve {
public:
    // Takes the next waiting connection on `listener` and closes it; false when there was no
    // room even so.
    bool Shed(int listener) {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            Take();
        if (m_fd < 0)
            return false;
        ::close(m_fd);
        const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken >= 0)
            ::close(taken);
        Take();
        return taken >= 0;
    }
    // Takes the reserve back if it is not held; cheap when it is.
    void Ensure() {
        if (m_held.load(std::memory_order_relaxed))
            return;
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            Take();
    }

private:
    void Take() {
        m_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        m_held.store(m_fd >= 0, std::memory_order_relaxed);
    }

    std::mutex m_mutex;
    int m_fd = -1;
    std::atomic<bool> m_held{false};
};

DescriptorReserve& Reserve() {
    static DescriptorReserve reserve;
    return reserve;
}

} // namespace

bool StartUp(std::error_code* failure) {
    if (failure)
        failure->clear();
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
    Reserve().Ensure();
    error.clear();
    return s;
}

Socket Socket::Accept(std::error_code& error) {
    for (;;) {
        const int handle = ::accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle >= 0) {
            Reserve().Ensure(); // room again: hold the reserve if an earlier shedding lost it
            error.clear();
            return Socket(handle);
        }
        if (errno == EINTR)
            continue;
        error = LastError();
        const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
        const bool outOfMemory = errno == ENOBUFS || errno == ENOMEM;
        // Where the connection stays waiting, the next call would fail at once again: give the
        // system a moment rather than spin.
        if (outOfMemory || (outOfDescriptors && !Reserve().Shed(m_handle)))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return {};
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

bool Socket::ClosedByPeer() const {
    char byte;
    return ::recv(m_handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void Socket::Shutdown() {
    if (m_handle != Invalid)
        ::shutdown(m_handle, SHUT_RDWR);
}

void Socket::StopAccepting() {
    // On a listening socket this ends a waiting accept with EINVAL.
    Shutdown();
}

std::uint16_t Socket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::u16string ErrorText(const std::error_code& error) {
    // Every error here is an errno value, whichever category carries it; strerror_r reads it
    // without the category's virtual call, which sanitizer builds cannot check across libstdc++.
    char buffer[256];
    return text::FromUtf8(::strerror_r(error.value(), buffer, sizeof buffer));
}

} // namespace bridge::net
