/*
 * Implements LoopbackClient on Winsock, with the socket handle kept as an int so that the class is
 * the same on both platforms. Connect must come first, as it creates the handle that the other
 * calls use. Each recv waits in WSAPoll first, so the timeout applies to each wait and not to the
 * whole call.
 */
#include "LoopbackClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool Readable(int fd, int timeoutMs) {
    WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, timeoutMs) > 0;
}

// StartUp comes first because Winsock refuses to create sockets before it is initialised.
// INVALID_SOCKET becomes -1 when cast to int, so both kinds of failure fail the `m_fd >= 0` test.
int NewSocket() {
    return bridge::net::StartUp() ? static_cast<int>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
                                  : -1;
}

} // namespace

LoopbackClient::~LoopbackClient() {
    if (m_fd >= 0)
        ::closesocket(static_cast<SOCKET>(m_fd));
}

bool LoopbackClient::Connect(std::uint16_t port, int receiveBuffer) {
    m_fd = NewSocket();
    if (m_fd >= 0 && receiveBuffer > 0)
        ::setsockopt(static_cast<SOCKET>(m_fd), SOL_SOCKET, SO_RCVBUF,
                     reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    const sockaddr_in a = Loopback(port);
    return m_fd >= 0 && ::connect(static_cast<SOCKET>(m_fd), reinterpret_cast<const sockaddr*>(&a),
                                  sizeof a) == 0;
}

bool LoopbackClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const int n =
            ::send(static_cast<SOCKET>(m_fd), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n <= 0)
            return false;
        // send may take only part of the bytes; the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string LoopbackClient::Receive(std::size_t size, int timeoutMs) {
    std::string out;
    char buffer[65536];
    while (out.size() < size && Readable(m_fd, timeoutMs)) {
        const int n = ::recv(static_cast<SOCKET>(m_fd), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool LoopbackClient::WaitClosed(int timeoutMs) {
    char buffer[256];
    while (Readable(m_fd, timeoutMs)) {
        const int n = ::recv(static_cast<SOCKET>(m_fd), buffer, sizeof buffer, 0);
        // A recv of 0 is an orderly close and a reset counts as closed too; another error returns
        // false at once.
        if (n == 0 || (n < 0 && WSAGetLastError() == WSAECONNRESET))
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

// Ends only the sending side: the server sees the end of input, while its replies can still be
// received.
void LoopbackClient::ShutdownWrite() {
    ::shutdown(static_cast<SOCKET>(m_fd), SD_SEND);
}

void LoopbackClient::Shutdown() {
    ::shutdown(static_cast<SOCKET>(m_fd), SD_BOTH);
}
