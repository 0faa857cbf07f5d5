// The bridge server beside a minimal blocking echo server, on loopback, in one run:
//   check round trip (median and 99th percentile), echo throughput for 1 KiB and 32 KiB
//   messages, and 200 connections opened and served at once; and, in the process, the handling
//   of a 32 KiB echo beside copying it. Prints each figure and its ratio to the baseline.
//   bench_bridge [rounds]
#include "BridgeProtocol.h"
#include "BridgeServer.h"
#include "LoopbackClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <span>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The baseline: accept, then one thread per connection that writes back whatever it reads.
class EchoServer {
public:
    EchoServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, SOMAXCONN);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_listener = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                std::thread([c] {
                    std::vector<char> buffer(32768);
                    for (;;) {
                        const ssize_t n = ::recv(c, buffer.data(), buffer.size(), 0);
                        if (n <= 0)
                            break;
                        if (::send(c, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL) < 0)
                            break;
                    }
                    ::close(c);
                }).detach();
            }
        });
    }
    ~EchoServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_listener.join();
        ::close(m_fd);
    }
    std::uint16_t Port() const { return m_port; }

private:
    int m_fd;
    std::uint16_t m_port = 0;
    std::thread m_listener;
};

struct Target {
    std::uint16_t port;
    // Bytes of the reply to a message of `messageBytes` ("check" on the bridge: at least).
    std::function<std::size_t(std::size_t messageBytes)> replySize;
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

std::vector<double> RoundTrips(const Target& t, const std::string& message, int count) {
    LoopbackClient client;
    client.Connect(t.port);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    const std::size_t expect = t.replySize(message.size());
    for (int i = 0; i < count + count / 10; ++i) {
        const auto start = Clock::now();
        client.Send(message);
        if (client.Receive(expect).size() != expect) {
            std::fprintf(stderr, "short reply\n");
            std::exit(1);
        }
        if (i >= count / 10) // the first tenth warms up
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return micros;
}

// Megabytes of messages per second, one message in flight at a time.
double Throughput(const Target& t, std::size_t size, int count) {
    const std::string message = Utf16(std::u16string(size / 2, u'a'));
    const std::vector<double> micros = RoundTrips(t, message, count);
    double total = 0;
    for (double m : micros)
        total += m;
    return static_cast<double>(size) * static_cast<double>(micros.size()) / total;
}

// Milliseconds until 200 connections, opened at once, each had one answer.
double ManyConnections(const Target& t, const std::string& message) {
    constexpr int count = 200;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    std::atomic<int> refused{0};
    const std::size_t expect = t.replySize(message.size());
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        clients.emplace_back([&] {
            LoopbackClient client;
            if (!client.Connect(t.port))
                ++refused;
            else if (client.Send(message) && client.Receive(expect).size() >= expect)
                ++answered;
        });
    for (std::thread& c : clients)
        c.join();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (answered != count) {
        std::fprintf(stderr, "only %d of %d connections answered, %d refused\n", answered.load(),
                     count, refused.load());
        std::exit(1);
    }
    return ms;
}

struct Figure {
    const char* name;
    const char* unit;
    std::vector<double> bridge, baseline;
};

double Median(std::vector<double> v) {
    return Percentile(std::move(v), 0.5);
}

// Microseconds of the handling alone for one 32 KiB message that the bridge echoes, and, as its
// baseline, for copying the message into a reply: what any echo must at least do.
std::pair<double, double> Handling() {
    const std::string bytes = Utf16(std::u16string(16384, u'a'));
    const std::span<const std::uint8_t> message(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size());
    constexpr int count = 4000;
    std::size_t sink = 0;
    const auto timed = [&](const auto& handle) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            sink += handle();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
    };
    const double bridge = timed([&] {
        return bridge::HandleMessage(bridge::ServerKind::Launcher, message, [] {
                   return std::size_t(1);
               }).reply.size();
    });
    const double copy = timed([&] { return std::string(bytes).size(); });
    if (sink == 0)
        std::fprintf(stderr, "no replies\n");
    return {bridge, copy};
}

} // namespace

// Each figure over `rounds` rounds (5 unless told), the bridge's and the baseline's in turns;
// printed: the medians, and the ratio's minimum, median and maximum.
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::uint16_t port = FreePortRun(1);
    bridge::BridgeServer bridgeServer(
        {.kind = bridge::ServerKind::Launcher, .debugOutput = [](std::u16string_view) {}});
    if (!bridgeServer.Start(port)) {
        std::fprintf(stderr, "the bridge server did not start\n");
        return 1;
    }
    EchoServer echo;
    // The bridge answers "check" with "count:N" and echoes n bytes as 8 + n/2.
    const Target bridgeTarget{port,
                              [](std::size_t n) { return n == 10 ? std::size_t(7) : 8 + n / 2; }};
    const Target echoTarget{echo.Port(), [](std::size_t n) { return n; }};
    const std::string check = Utf16(u"check");

    std::vector<Figure> figures = {
        {"check round trip, median", "us", {}, {}}, {"check round trip, p99", "us", {}, {}},
        {"echo 1 KiB messages", "MB/s", {}, {}},    {"echo 32 KiB messages", "MB/s", {}, {}},
        {"200 connections at once", "ms", {}, {}},  {"handling a 32 KiB echo", "us", {}, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        constexpr int trips = 20000;
        const std::vector<double> b = RoundTrips(bridgeTarget, check, trips);
        const std::vector<double> e = RoundTrips(echoTarget, check, trips);
        figures[0].bridge.push_back(Percentile(b, 0.5));
        figures[0].baseline.push_back(Percentile(e, 0.5));
        figures[1].bridge.push_back(Percentile(b, 0.99));
        figures[1].baseline.push_back(Percentile(e, 0.99));
        figures[2].bridge.push_back(Throughput(bridgeTarget, 1024, 20000));
        figures[2].baseline.push_back(Throughput(echoTarget, 1024, 20000));
        figures[3].bridge.push_back(Throughput(bridgeTarget, 32768, 3000));
        figures[3].baseline.push_back(Throughput(echoTarget, 32768, 3000));
        figures[4].bridge.push_back(ManyConnections(bridgeTarget, check));
        figures[4].baseline.push_back(ManyConnections(echoTarget, check));
        const auto [handling, copy] = Handling();
        figures[5].bridge.push_back(handling);
        figures[5].baseline.push_back(copy);
    }
    bridgeServer.Stop();
    std::printf("%d rounds; time ratios: lower is better, throughput ratios: higher is better\n",
                rounds);
    std::printf("%-26s %12s %12s   %s\n", "", "bridge", "baseline", "ratio min / median / max");
    for (const Figure& f : figures) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < f.bridge.size(); ++i)
            ratios.push_back(f.bridge[i] / f.baseline[i]);
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-26s %8.1f%-4s %8.1f%-4s   %.2f / %.2f / %.2f\n", f.name, Median(f.bridge),
                    f.unit, Median(f.baseline), f.unit, ratios.front(), Median(ratios),
                    ratios.back());
    }
    return 0;
}
