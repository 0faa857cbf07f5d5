#pragma once

#include "BridgeProtocol.h"
#include "Socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace bridge {

// The most bytes that one read of a connection takes: no message of a peer is longer, and the
// page's channel refuses a longer one.
inline constexpr std::size_t LongestMessage = 32768;

// A bridge server: listens on 127.0.0.1 only, serves each connection on a thread of its own
// with the bridge protocol, and writes its events as debug lines.
class BridgeServer {
public:
    // How a kind of server differs from the other is its traits; these are the window's.
    struct Settings {
        ServerKind kind = ServerKind::Launcher;
        // Receives each window action on the connection's thread. It must hand the action on
        // to the window's thread and return without waiting for it.
        std::function<void(const WindowAction&)> onAction{};
        // Where the debug lines go.
        std::function<void(std::u16string_view)> debugOutput{};
    };

    explicit BridgeServer(Settings settings);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Listens at `storedPort`, trying the next port up (65535 wraps to 0) while activation fails;
    // `storedPort` ends at the port it listens on. Nothing when already active. False, with the
    // server inactive and one listener error line written, when no port would do or the
    // listener cannot run.
    bool Start(std::uint16_t& storedPort);
    // Drops every connection, stops listening and returns once every connection's thread has
    // ended. Nothing when not active.
    void Stop();

    // One message from the page shown in the server's window, through the page's channel rather
    // than a connection: decided as a connection's message would be, window actions handed on
    // the same way. "check" counts the page as one connection besides the live ones. While the
    // server is not active the answer is the error of a refused connection.
    Outcome Ask(std::string_view message);

    bool Active() const { return m_active; }
    std::size_t ConnectionCount() const;

private:
    struct Connection {
        net::Socket socket;
        // Whether it takes a place under the connection limit and in "check"'s count. It
        // stops counting as soon as the server closes it, before its thread has ended.
        bool counted = true;
    };
    using ConnectionList = std::list<std::shared_ptr<Connection>>;

    void Listen();
    void Serve(std::shared_ptr<Connection> connection);
    bool Turn(const std::shared_ptr<Connection>& connection, std::span<const std::uint8_t> message);
    // Decides a message from one asker besides the `others` live connections, and hands its
    // window action on.
    Outcome Decide(std::span<const std::uint8_t> message, std::size_t others);
    // The connection no longer counts; the caller holds m_connectionsMutex.
    void Uncount(Connection& connection);
    // Whether a new connection would pass the limit; the caller holds m_connectionsMutex.
    bool AtLimit();
    void Ended(const std::shared_ptr<Connection>& connection, const std::u16string* error);
    void Line(std::u16string_view fixedText, std::u16string_view rest) const;

    const Settings m_settings;
    const ServerTraits& m_traits;
    std::atomic<bool> m_active{false};
    net::Socket m_listener;
    std::thread m_listenerThread;

    // The live connections; accept, removal, "check" and Stop share this lock. Stop drops every
    // connection in the list, counted or not.
    mutable std::mutex m_connectionsMutex;
    ConnectionList m_connections;
    std::size_t m_counted = 0; // connections in the list that count
    std::size_t m_threads = 0; // connection threads still running
    std::condition_variable m_threadsEnded;
};

} // namespace bridge
