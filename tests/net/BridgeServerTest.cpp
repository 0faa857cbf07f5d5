/*
 * Drives a live BridgeServer over loopback TCP and checks how it picks ports, counts and refuses
 * connections, splits input into messages and shuts down. The fixture wires the server's two
 * callbacks to one Recorder, so a test sends bytes through a LoopbackClient and judges the result
 * by the reply on the socket or by the recorded lines and actions. Socket and recorder are not in
 * step: a reply can be read before a line is recorded, so tests poll the recorder, or call Stop
 * first, before they rely on its contents.
 */
#include "BridgeServer.h"

#include "LoopbackClient.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bridge::BridgeServer;
using bridge::ServerKind;

// The eight bytes that stand before the text of an echo: "hello" comes back as 8 + 5 = 13 bytes.
const std::string EchoPrefix = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";

// What a server wrote to the debug output and handed to its window, gathered across threads.
class Recorder {
public:
    void Line(std::u16string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    }
    void Action(const bridge::WindowAction& action) {
        std::lock_guard lock(m_mutex);
        m_actions.push_back(action);
    }
    // Hands out a copy made under the lock, so a caller can walk it while the server goes on
    // adding lines.
    std::vector<std::u16string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<bridge::WindowAction> Actions() {
        std::lock_guard lock(m_mutex);
        return m_actions;
    }
    // Lines that begin with `fixedText`.
    int Count(std::u16string_view fixedText) {
        // Takes no lock itself: Lines() does, and std::mutex must not be locked twice by one
        // thread. rfind with position 0 matches only at the start of a line, so the fixed text
        // further along does not count.
        int n = 0;
        for (const std::u16string& line : Lines())
            n += line.rfind(fixedText, 0) == 0 ? 1 : 0;
        return n;
    }
    // Looks up to 300 times, 10 ms apart, so it gives up after about three seconds. It is
    // satisfied by `count` lines or more; a test that needs an exact number must check Count
    // afterwards.
    bool WaitFor(std::u16string_view fixedText, int count) {
        for (int i = 0; i < 300; ++i) {
            if (Count(fixedText) >= count)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    // Guards both vectors below.
    std::mutex m_mutex;
    std::vector<std::u16string> m_lines;
    std::vector<bridge::WindowAction> m_actions;
};

// The callbacks capture the fixture, so a server must be gone before `recorder` is. Tests ensure
// this by holding the server in a local variable of the test body, which is destroyed before the
// fixture.
class BridgeServerTest : public ::testing::Test {
protected:
    std::unique_ptr<BridgeServer> Make(ServerKind kind) {
        BridgeServer::Settings s;
        s.kind = kind;
        s.onAction = [this](const bridge::WindowAction& a) { recorder.Action(a); };
        s.debugOutput = [this](std::u16string_view line) { recorder.Line(line); };
        return std::make_unique<BridgeServer>(std::move(s));
    }
    // FreePortRun lets go of the port before the server takes it, so another process may slip in
    // between. Start takes the port by reference and writes back the one it settled on, which is
    // what gets returned. EXPECT is needed here because ASSERT cannot be used in a function that
    // returns a value.
    std::uint16_t StartFree(BridgeServer& server) {
        std::uint16_t port = FreePortRun(1);
        EXPECT_TRUE(server.Start(port));
        return port;
    }
    Recorder recorder;
};

TEST_F(BridgeServerTest, ProbesUpwardPastTakenPorts) {
    // Three ports in a row are needed: one held from the start, one held later, and one left for
    // the server to end on.
    const std::uint16_t base = FreePortRun(3);
    ASSERT_NE(base, 0);
    PortHolder first(base);
    auto server = Make(ServerKind::Launcher);
    std::uint16_t stored = base;
    ASSERT_TRUE(server->Start(stored));
    EXPECT_EQ(stored, base + 1);
    // Frees base + 1 so that the second holder can take it. With base and base + 1 both held, the
    // next Start has to reach base + 2.
    server->Stop();

    PortHolder second(static_cast<std::uint16_t>(base + 1));
    // The first Start changed `stored`, so it is set back to make the probing begin at base again.
    stored = base;
    ASSERT_TRUE(server->Start(stored));
    EXPECT_EQ(stored, base + 2);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(stored));
    ASSERT_TRUE(client.Send(Utf16(u"check")));
    EXPECT_EQ(client.Receive(7), "count:1");
}

TEST_F(BridgeServerTest, PastTheLastPortWrapsToZeroAndListensSomewhere) {
    // With 65535 held, the next 16-bit port number is 0, and binding to port 0 lets the system
    // choose a free one. The stored value stays 0 and does not name the chosen port, so the test
    // asks Active() instead of connecting.
    PortHolder last(65535);
    if (!last.Held())
        GTEST_SKIP() << "port 65535 is in use here";
    auto server = Make(ServerKind::Game);
    std::uint16_t stored = 65535;
    ASSERT_TRUE(server->Start(stored));
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(server->Active());
}

TEST_F(BridgeServerTest, SecondStartKeepsPortAndConnections) {
    auto server = Make(ServerKind::Game);
    std::uint16_t stored = StartFree(*server);
    const std::uint16_t first = stored;
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(stored));
    ASSERT_TRUE(client.Send(Utf16(u"check")));
    EXPECT_EQ(client.Receive(7), "count:1");
    // Start on a running server reports success and changes nothing: the same client, without
    // reconnecting, still gets its answer and is still the one connection counted.
    EXPECT_TRUE(server->Start(stored));
    EXPECT_EQ(stored, first);
    ASSERT_TRUE(client.Send(Utf16(u"check")));
    EXPECT_EQ(client.Receive(7), "count:1");
}

TEST_F(BridgeServerTest, CheckCountsEveryLauncherConnection) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient a, b, c;
    ASSERT_TRUE(a.Connect(port) && b.Connect(port) && c.Connect(port));
    // A client's connect can succeed as soon as the system has queued the connection, before the
    // server has taken it. Without this wait of up to two seconds an early "check" could be
    // answered with a count below three.
    for (int i = 0; i < 200 && server->ConnectionCount() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    for (LoopbackClient* client : {&a, &b, &c}) {
        ASSERT_TRUE(client->Send(Utf16(u"check")));
        EXPECT_EQ(client->Receive(7), "count:3");
    }
}

TEST_F(BridgeServerTest, GameServerTakesOneConnectionAtATime) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient first;
    ASSERT_TRUE(first.Connect(port));
    // The answer proves that the first connection holds the server's one place before the second
    // one arrives.
    ASSERT_TRUE(first.Send(Utf16(u"check")));
    EXPECT_EQ(first.Receive(7), "count:1");
    ASSERT_TRUE(recorder.WaitFor(u"TCP连接成功：", 1));

    LoopbackClient second;
    ASSERT_TRUE(second.Connect(port));
    // The result is ignored, as the server may have closed the connection before or after the
    // bytes go out. The silence and the close below are what count.
    second.Send(Utf16(u"check"));
    EXPECT_EQ(second.Receive(1, 500), "");
    EXPECT_TRUE(second.WaitClosed());

    ASSERT_TRUE(first.Send(Utf16(u"hello")));
    EXPECT_EQ(first.Receive(13), EchoPrefix + "hello");
    // The refused connection raised no event.
    EXPECT_EQ(recorder.Count(u"TCP连接成功："), 1);
    EXPECT_EQ(recorder.Count(u"TCP断开连接："), 0);
}

// The policy exchange on one connection, then "check" on the next, as the page does it: the
// first connection leaves the game server's one place by the time its answer can be read.
TEST_F(BridgeServerTest, GameServerTakesTheNextConnectionOnceThePolicyIsAnswered) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    // The length is given because the request ends in a zero byte: 22 characters and the zero make
    // 23. Built from the literal alone, the string would stop before the zero.
    const std::string request("<policy-file-request/>\0", 23);
    int refused = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        {
            LoopbackClient policy;
            ASSERT_TRUE(policy.Connect(port));
            ASSERT_TRUE(policy.Send(request));
            ASSERT_EQ(policy.Receive(112), bridge::PolicyAnswer) << cycle;
            // Half the cycles reconnect as soon as the answer is read, half once the close
            // is seen.
            if (cycle % 2 == 1) {
                ASSERT_TRUE(policy.WaitClosed()) << cycle;
            }
        }
        LoopbackClient page;
        ASSERT_TRUE(page.Connect(port));
        ASSERT_TRUE(page.Send(Utf16(u"check")));
        // Refusals are added up, not asserted one by one, so a failure shows how many of the 1000
        // cycles were hit.
        refused += page.Receive(7) == "count:1" ? 0 : 1;
    }
    EXPECT_EQ(refused, 0);
}

// A peer that sends and never reads fills both directions until the server's reply blocks;
// Stop must end that connection all the same.
TEST_F(BridgeServerTest, StopReturnsWhileAPeerReadsNothing) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient peer;
    // The small receive buffer makes the peer's side fill up sooner.
    ASSERT_TRUE(peer.Connect(port, 4096));
    std::atomic<std::size_t> sent{0};
    std::thread flood([&] {
        // Each message is 16,000 bytes. The flood stops by itself at 64 MiB, so a server that
        // never blocks cannot keep it going forever.
        const std::string message = Utf16(std::u16string(8000, u'x'));
        while (sent < (64u << 20) && peer.Send(message))
            sent += message.size();
    });
    // Stuck: nothing more goes out for a while.
    for (std::size_t last = 0; last != sent || last == 0;) {
        // The loop ends when `sent` has not moved for 300 ms. The test for zero keeps it going
        // until a first message is out, so a slow start is not taken for being stuck.
        last = sent;
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_LT(sent, 64u << 20) << "the server went on reading";
    // Stop runs on another thread so that the test can limit its wait to 30 seconds and report a
    // hang as a failed expectation.
    auto stopped = std::async(std::launch::async, [&] { server->Stop(); });
    const bool returned = stopped.wait_for(30s) == std::future_status::ready;
    peer.Shutdown(); // the flood ends either way
    flood.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(server->Active());
}

TEST_F(BridgeServerTest, StopDropsEveryConnectionThenRefuses) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient a, b, c;
    ASSERT_TRUE(a.Connect(port) && b.Connect(port) && c.Connect(port));
    // All three must be taken by the server before Stop, or fewer than three disconnect lines
    // would be written.
    for (int i = 0; i < 200 && server->ConnectionCount() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server->ConnectionCount(), 3u);
    server->Stop();
    // Stop returns once every connection's thread has ended, lines written.
    EXPECT_EQ(recorder.Count(u"TCP Disconnected："), 3);
    EXPECT_FALSE(server->Active());
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
    EXPECT_TRUE(c.WaitClosed());
    LoopbackClient late;
    EXPECT_FALSE(late.Connect(port));
    server->Stop(); // harmless when stopped
    EXPECT_EQ(recorder.Count(u"TCP Disconnected："), 3);
}

TEST_F(BridgeServerTest, MoreThanOneReadIsSeveralMessages) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    // 40,000 bytes in one write: more than one read can take.
    ASSERT_TRUE(client.Send(std::string(40000, '1')));
    // The end of input makes the server close once it has answered everything, so Receive ends at
    // the close instead of waiting for a megabyte.
    client.ShutdownWrite();
    const std::string replies = client.Receive(1 << 20);
    std::vector<std::size_t> bodies; // the length of each echo after its prefix
    for (std::size_t at = replies.find(EchoPrefix); at != std::string::npos;) {
        const std::size_t next = replies.find(EchoPrefix, at + EchoPrefix.size());
        // The body is what lies between two prefixes. With one at 0 and the next at 16392, it is
        // 16392 - 0 - 8 = 16384 characters, the most that one read of 32768 bytes can give.
        bodies.push_back((next == std::string::npos ? replies.size() : next) - at -
                         EchoPrefix.size());
        at = next;
    }
    ASSERT_GE(bodies.size(), 2u);
    std::size_t total = 0;
    for (std::size_t body : bodies) {
        EXPECT_LE(body, 32768u / 2); // one character per two bytes of at most one read
        total += body;
    }
    // 40,000 bytes make 20,000 characters, less one at most for each read. Reads of 20,001 and
    // 19,999 bytes give 10,000 + 9,999 = 19,999, above the bound of 19,998.
    EXPECT_GE(total, 20000u - bodies.size()); // an odd read may lose its last byte
}

TEST_F(BridgeServerTest, BytesJustBeforeThePeerClosesAreAnswered) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send(Utf16(u"check")));
    client.ShutdownWrite();
    EXPECT_EQ(client.Receive(7), "count:1");
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(recorder.WaitFor(u"TCP Disconnected：", 1));
}

TEST_F(BridgeServerTest, PolicyAnswerClosesTheConnection) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send(std::string("<policy-file-request/>\0", 23)));
    EXPECT_EQ(client.Receive(112), bridge::PolicyAnswer);
    EXPECT_TRUE(client.WaitClosed());
}

TEST_F(BridgeServerTest, ErrorEndsTheConnectionWithTwoLines) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    // Split at '#', the message has parts 0 to 2, and the error names the absent part 3.
    ASSERT_TRUE(client.Send(Utf16(u"showTip#T#X")));
    EXPECT_EQ(client.Receive(1, 500), "");
    EXPECT_TRUE(client.WaitClosed());
    // The error line comes last, so once it is recorded the other two are there as well.
    ASSERT_TRUE(recorder.WaitFor(u"TCPServer异常：", 1));
    const std::vector<std::u16string> lines = recorder.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(u"TCP连接成功：", 0), 0u);
    EXPECT_EQ(lines[1].rfind(u"TCP断开连接：", 0), 0u);                  // disconnection first,
    EXPECT_EQ(lines[2], u"TCPServer异常：List index out of bounds (3)"); // then the error
    // The server goes on.
    LoopbackClient next;
    ASSERT_TRUE(next.Connect(port));
    ASSERT_TRUE(next.Send(Utf16(u"check")));
    EXPECT_EQ(next.Receive(7), "count:1");
}

TEST_F(BridgeServerTest, APeersLineBreaksNeverSplitADebugLine) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    // Part 3 is present this time but is no number, so the conversion fails and the error quotes
    // the text. Its line break must show up as the visible characters \r\n, or the rest would look
    // like a connect line of its own.
    ASSERT_TRUE(client.Send(Utf16(u"showTip#T#X#\"1\r\nTCP连接成功：forged\"")));
    ASSERT_TRUE(recorder.WaitFor(u"TCPServer异常：", 1));
    EXPECT_EQ(recorder.Lines().back(),
              u"TCPServer异常：'1\\r\\nTCP连接成功：forged' is not a valid integer value");
}

TEST_F(BridgeServerTest, HttpRequestEndsTheConnectionWithoutReply) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    // The header announces 20 bytes of body that are never sent; the server must end the
    // connection without waiting for them.
    ASSERT_TRUE(client.Send("POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 20\r\n\r\n"));
    EXPECT_EQ(client.Receive(1, 500), "");
    EXPECT_TRUE(client.WaitClosed());
    ASSERT_TRUE(recorder.WaitFor(u"TCPServer异常：", 1));
    EXPECT_EQ(recorder.Count(u"TCPServer异常："), 1);
    EXPECT_TRUE(recorder.Actions().empty());
}

TEST_F(BridgeServerTest, WindowActionsKeepTheirOrder) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    for (int i = 0; i < 20; ++i) {
        const std::u16string n(1, static_cast<char16_t>(u'a' + i));
        ASSERT_TRUE(client.Send(Utf16(u"jumpto#client://loadgame|" + n)));
        // No framing: wait for each message's action so two never share a read.
        for (int wait = 0; wait < 300 && recorder.Actions().size() < std::size_t(i + 1); ++wait)
            std::this_thread::sleep_for(10ms);
    }
    const std::vector<bridge::WindowAction> actions = recorder.Actions();
    ASSERT_EQ(actions.size(), 20u);
    // std::get throws if an action is of another kind, so this checks the kind as well as the
    // order, 'a' to 't'.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::get<bridge::JumpTo>(actions[i]).address,
                  std::u16string(1, static_cast<char16_t>(u'a' + i)));
}

TEST_F(BridgeServerTest, DebugLinesCarryTheDateAndTime) {
    auto server = Make(ServerKind::Game);
    const std::uint16_t port = StartFree(*server);
    {
        LoopbackClient client;
        ASSERT_TRUE(client.Connect(port));
    }
    ASSERT_TRUE(recorder.WaitFor(u"TCP断开连接：", 1));
    for (const std::u16string& line : recorder.Lines()) {
        // The fixed text ends in the full-width colon U+FF1A, which differs from the ':' inside
        // the time, so the search cannot stop in the stamp.
        const std::size_t colon = line.find(u'\uFF1A');
        ASSERT_NE(colon, std::u16string::npos);
        const std::u16string stamp = line.substr(colon + 1);
        EXPECT_NE(stamp.find(u' '), std::u16string::npos); // date, a blank, time
        EXPECT_NE(stamp.find(u':'), std::u16string::npos);
    }
}

TEST_F(BridgeServerTest, LauncherWritesNoConnectLine) {
    auto server = Make(ServerKind::Launcher);
    const std::uint16_t port = StartFree(*server);
    {
        LoopbackClient client;
        ASSERT_TRUE(client.Connect(port));
    }
    // A connect line would have been written before this one, so a total of one line proves that
    // there was none.
    ASSERT_TRUE(recorder.WaitFor(u"TCP Disconnected：", 1));
    EXPECT_EQ(recorder.Lines().size(), 1u);
}

} // namespace
