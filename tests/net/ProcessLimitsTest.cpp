// A bridge server in a process that runs short of what the system gives it: descriptors, or
// room for threads. The server runs in a child process so that the limits are its own.
#include "LoopbackClient.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The bridge host started with `arguments`: its first line on standard output, its standard
// error kept in a file, and its end awaited once its standard input is closed.
class BridgeHost {
public:
    explicit BridgeHost(const std::vector<std::string>& arguments) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::FILE* errors = std::tmpfile();
        m_errors.reset(errors);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ::fileno(errors), STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(VARNEL_BRIDGE_HOST)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, VARNEL_BRIDGE_HOST, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~BridgeHost() { Finish(); }

    // Sends one line to the host and returns its answer.
    std::string Command(const std::string& line) {
        std::signal(SIGPIPE, SIG_IGN); // a host that has gone answers nothing
        const std::string text = line + "\n";
        if (::write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return {};
        return FirstLine();
    }
    std::string FirstLine() {
        std::string line;
        char c;
        while (::read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Closes the host's input and returns its exit status, or -1 when it did not exit.
    int Finish() {
        if (m_input >= 0)
            ::close(std::exchange(m_input, -1));
        if (m_output >= 0)
            ::close(std::exchange(m_output, -1));
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        if (::waitpid(std::exchange(m_pid, -1), &status, 0) > 0 && WIFEXITED(status))
            m_status = WEXITSTATUS(status);
        return m_status;
    }
    std::string Errors() {
        std::string text;
        std::rewind(m_errors.get());
        for (int c; (c = std::fgetc(m_errors.get())) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    pid_t m_pid = -1;
    int m_input = -1, m_output = -1, m_status = -1;
    std::unique_ptr<std::FILE, Closer> m_errors;
};

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::uint16_t PortOf(const std::string& line) {
    return line.rfind("port ", 0) == 0 ? static_cast<std::uint16_t>(std::stoul(line.substr(5))) : 0;
}

// What became of a burst of connections that each sent "check", after five seconds.
struct BurstOutcome {
    int answered = 0, closed = 0, silent = 0;
};

// Opens `count` connections at once, each sends "check", and all are held until the outcome is
// known.
BurstOutcome Burst(std::uint16_t port, int count) {
    BurstOutcome outcome;
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>());
        EXPECT_TRUE(clients.back()->Connect(port)) << i;
    }
    std::vector<bool> sent;
    for (auto& client : clients)
        sent.push_back(client->Send(Utf16(u"check"))); // false: reset by the server already
    // All of them have had five seconds to be answered, silence included.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        LoopbackClient& client = *clients[i];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const std::string reply =
            sent[i] ? client.Receive(6, static_cast<int>(std::max<long>(left.count(), 0)))
                    : std::string();
        if (reply.rfind("count:", 0) == 0)
            ++outcome.answered;
        else if (!sent[i] || client.WaitClosed(0))
            ++outcome.closed;
        else
            ++outcome.silent;
    }
    return outcome;
}

// Once a flood has gone, the server is itself again.
bool ServesAgain(std::uint16_t port) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        LoopbackClient fresh;
        if (fresh.Connect(port) && fresh.Send(Utf16(u"check")) &&
            fresh.Receive(6).rfind("count:", 0) == 0)
            return true;
    }
    return false;
}

TEST(ProcessLimits, OutOfDescriptorsEveryConnectionIsAnsweredOrClosed) {
    BridgeHost host({"launcher", std::to_string(FreePortRun(1)), "--descriptors", "256"});
    const std::uint16_t port = PortOf(host.FirstLine());
    ASSERT_NE(port, 0);
    const BurstOutcome outcome = Burst(port, 400);
    EXPECT_EQ(outcome.silent, 0);
    EXPECT_GT(outcome.answered, 200);
    EXPECT_GT(outcome.closed, 100);
    EXPECT_TRUE(ServesAgain(port));
    EXPECT_EQ(host.Finish(), 0);
    // The failure to accept is written once for the whole run of it, not once per retry.
    EXPECT_EQ(Count(host.Errors(), "TCPServer侦听异常："), 1) << host.Errors();
}

// The descriptor held back for shedding can be taken by another thread of the process in the
// moment it is free. A first burst meets such a thread; once it has given its descriptors back,
// a second burst is handled as the first would have been.
TEST(ProcessLimits, OutOfDescriptorsAgainAfterTheReserveWasTakenAway) {
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime opens descriptors of its own to check the program, "
                    "and this test leaves the process none";
#endif
    BridgeHost host({"launcher", std::to_string(FreePortRun(1)), "--descriptors", "256"});
    const std::uint16_t port = PortOf(host.FirstLine());
    ASSERT_NE(port, 0);
    ASSERT_EQ(host.Command("steal"), "stealing") << host.Errors();
    Burst(port, 300); // nothing is promised while descriptors vanish
    ASSERT_EQ(host.Command("release"), "released") << host.Errors();
    ASSERT_TRUE(ServesAgain(port));
    const BurstOutcome second = Burst(port, 400);
    EXPECT_EQ(second.silent, 0);
    EXPECT_GT(second.answered, 200);
    EXPECT_GT(second.closed, 100);
    EXPECT_EQ(host.Finish(), 0);
}

TEST(ProcessLimits, NoRoomForTheListenerThreadLeavesTheServerInactive) {
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs the address space that this test takes away";
#endif
    const std::uint16_t first = FreePortRun(1);
    BridgeHost host({"game", std::to_string(first), "--no-room-for-threads"});
    EXPECT_EQ(host.FirstLine(), "inactive");
    LoopbackClient client;
    EXPECT_FALSE(client.Connect(first)); // nothing was left listening
    EXPECT_EQ(host.Finish(), 0);         // and the process ends the normal way
    EXPECT_EQ(Count(host.Errors(), "TCPServer侦听异常："), 1) << host.Errors();
}

} // namespace
