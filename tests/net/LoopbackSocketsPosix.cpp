/*
 * Implements LoopbackClient on POSIX sockets. Connect creates the descriptor that the other calls
 * use and the destructor closes, so it comes first, once per object. Reading calls poll before
 * each recv, so the timeout starts anew with each piece of data and does not limit the whole call.
 */
#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// poll also reports a hang-up or an error, so a closed connection counts as readable and the recv
// that follows tells which it was.
bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

} // namespace

LoopbackClient::~LoopbackClient() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LoopbackClient::Connect(std::uint16_t port, int receiveBuffer) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect, because the handshake already announces a receive window.
    if (m_fd >= 0 && receiveBuffer > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in a = Loopback(port);
    return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool LoopbackClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the test process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string LoopbackClient::Receive(std::size_t size, int timeoutMs) {
    std::string out;
    char buffer[65536];
    while (out.size() < size && Readable(m_fd, timeoutMs)) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool LoopbackClient::WaitClosed(int timeoutMs) {
    // Data still waiting is read and thrown away, since the close only shows after it.
    char buffer[256];
    while (Readable(m_fd, timeoutMs)) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

void LoopbackClient::ShutdownWrite() {
    ::shutdown(m_fd, SHUT_WR);
}

void LoopbackClient::Shutdown() {
    ::shutdown(m_fd, SHUT_RDWR);
}
