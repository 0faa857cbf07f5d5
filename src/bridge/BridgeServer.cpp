#include "BridgeServer.h"

#include "AnsiCodePage.h"
#include "DebugOutput.h"

#include <system_error>
#include <utility>
#include <vector>

namespace bridge {
namespace {

// What the page's channel answers while the server does not listen, as a connection would be.
constexpr std::u16string_view RefusedError = u"Connection refused";

constexpr std::u16string_view ErrorLine = u"TCPServer异常：";
constexpr std::u16string_view ListenErrorLine = u"TCPServer侦听异常：";

} // namespace

BridgeServer::BridgeServer(Settings settings)
    : m_settings(std::move(settings)), m_traits(Traits(m_settings.kind)) {}

BridgeServer::~BridgeServer() {
    Stop();
}

void BridgeServer::Line(std::u16string_view fixedText, std::u16string_view rest) const {
    std::u16string line(fixedText);
    line += rest;
    // Error texts may carry a peer's bytes: the system's debug output escapes them itself, a
    // sink of the window's gets them escaped the same way.
    if (m_settings.debugOutput)
        m_settings.debugOutput(text::SingleLine(line));
    else
        text::DebugOutput(line);
}

bool BridgeServer::Start(std::uint16_t& storedPort) {
    if (m_active)
        return true;
    std::error_code error;
    // No port cures a socket library that cannot start: said once, not tried 65,536 times.
    if (!net::StartUp(&error)) {
        Line(ListenErrorLine, net::ErrorText(error));
        return false;
    }
    // A failure that no port cures would repeat on every port: one full round, then give up.
    for (std::uint32_t attempt = 0; attempt <= 0xFFFF; ++attempt) {
        net::Socket listener = net::Socket::ListenLoopback(storedPort, error);
        if (!error) {
            m_listener = std::move(listener);
            m_active = true;
            try {
                m_listenerThread = std::thread([this] { Listen(); });
            } catch (const std::system_error& e) {
                // Nothing would ever accept: the server stays inactive, the port unbound.
                m_active = false;
                m_listener = net::Socket();
                Line(ListenErrorLine, net::ErrorText(e.code()));
                return false;
            }
            return true;
        }
        storedPort = static_cast<std::uint16_t>(storedPort + 1);
    }
    Line(ListenErrorLine, net::ErrorText(error));
    return false;
}

void BridgeServer::Stop() {
    if (!m_active.exchange(false))
        return;
    const auto dropAll = [this] {
        std::lock_guard lock(m_connectionsMutex);
        for (const std::shared_ptr<Connection>& c : m_connections)
            c->socket.Shutdown();
    };
    dropAll();
    m_listener.StopAccepting();
    if (m_listenerThread.joinable())
        m_listenerThread.join();
    m_listener = net::Socket();
    // The listener may have taken a connection just before it stopped.
    dropAll();
    std::unique_lock lock(m_connectionsMutex);
    m_threadsEnded.wait(lock, [this] { return m_threads == 0; });
}

std::size_t BridgeServer::ConnectionCount() const {
    std::lock_guard lock(m_connectionsMutex);
    return m_counted;
}

void BridgeServer::Uncount(Connection& connection) {
    if (std::exchange(connection.counted, false))
        --m_counted;
}

bool BridgeServer::AtLimit() {
    const std::size_t limit = m_traits.maxConnections;
    if (limit == 0 || m_counted < limit)
        return false;
    // A peer that closed its connection and reconnects at once must not find its old
    // connection still holding the place: with nothing left to read, it only waits for its
    // thread to notice the end.
    for (const std::shared_ptr<Connection>& c : m_connections)
        if (c->counted && c->socket.ClosedByPeer())
            Uncount(*c);
    return m_counted >= limit;
}

void BridgeServer::Listen() {
    // A run of failures (the process out of descriptors, say) is written once, when it begins.
    bool failing = false;
    const auto failed = [&](const std::error_code& error) {
        if (!std::exchange(failing, true))
            Line(ListenErrorLine, net::ErrorText(error));
    };
    while (m_active) {
        std::error_code error;
        net::Socket socket = m_listener.Accept(error);
        if (!m_active)
            return;
        if (error) {
            failed(error);
            continue;
        }
        auto connection = std::make_shared<Connection>(Connection{std::move(socket)});
        {
            std::lock_guard lock(m_connectionsMutex);
            if (AtLimit())
                continue; // closed at once: no reply, no event
            m_connections.push_back(connection);
            ++m_counted;
            ++m_threads;
        }
        try {
            std::thread([this, connection] { Serve(connection); }).detach();
            failing = false;
        } catch (const std::system_error& e) {
            // No thread to serve it: the connection goes, the server stays.
            {
                std::lock_guard lock(m_connectionsMutex);
                m_connections.remove(connection);
                Uncount(*connection);
                --m_threads;
                m_threadsEnded.notify_all();
            }
            failed(e.code());
        }
    }
}

void BridgeServer::Serve(std::shared_ptr<Connection> connection) {
    if (!m_traits.connectedLine.empty())
        Line(m_traits.connectedLine, text::LocalDateTimeText());
    std::vector<std::uint8_t> buffer(LongestMessage);
    std::u16string failure;
    bool failed = false;
    for (;;) {
        std::error_code error;
        const std::ptrdiff_t n = connection->socket.Receive(buffer.data(), buffer.size(), error);
        if (n <= 0)
            break; // closed by the peer, or dropped by Stop
        if (!m_active)
            break; // being stopped: the bytes stay unread
        try {
            if (!Turn(connection, std::span(buffer.data(), static_cast<std::size_t>(n))))
                break;
        } catch (const std::u16string& message) {
            failure = message;
            failed = true;
            break;
        } catch (const std::exception& e) {
            failure = text::FromUtf8(e.what());
            failed = true;
            break;
        }
    }
    Ended(connection, failed ? &failure : nullptr);
}

// One message; false when the connection ends after it. A failure is thrown as its message.
bool BridgeServer::Turn(const std::shared_ptr<Connection>& connection,
                        std::span<const std::uint8_t> message) {
    const Outcome outcome = Decide(message, 0);
    if (outcome.error)
        throw *outcome.error;
    if (outcome.close) {
        // A peer may reconnect the moment it has read the last reply: by then this connection
        // must have left the count, or the game server would refuse the new one.
        std::lock_guard lock(m_connectionsMutex);
        Uncount(*connection);
    }
    if (!outcome.reply.empty()) {
        std::error_code error;
        if (!connection->socket.SendAll(outcome.reply.data(), outcome.reply.size(), error))
            throw net::ErrorText(error);
    }
    return !outcome.close;
}

Outcome BridgeServer::Decide(std::span<const std::uint8_t> message, std::size_t others) {
    Outcome outcome =
        HandleMessage(m_settings.kind, message, [&] { return ConnectionCount() + others; });
    if (!std::holds_alternative<std::monostate>(outcome.action) && m_settings.onAction)
        m_settings.onAction(outcome.action);
    return outcome;
}

Outcome BridgeServer::Ask(std::string_view message) {
    if (!m_active)
        return {.error = std::u16string(RefusedError)};
    return Decide(std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()),
                  1);
}

void BridgeServer::Ended(const std::shared_ptr<Connection>& connection,
                         const std::u16string* error) {
    {
        std::lock_guard lock(m_connectionsMutex);
        m_connections.remove(connection);
        Uncount(*connection);
    }
    connection->socket.Shutdown();
    Line(m_traits.disconnectedLine, text::LocalDateTimeText());
    if (error)
        Line(ErrorLine, *error);
    // Last: Stop may return, and the server go, as soon as the count reaches zero.
    std::lock_guard lock(m_connectionsMutex);
    --m_threads;
    m_threadsEnded.notify_all();
}

} // namespace bridge
