// A bridge server in a process of its own, for tests that change what the process may use.
//
//   bridge_host launcher|game PORT [--descriptors N] [--no-room-for-threads]
//
// PORT is the first port that the server tries, as a window's stored port.
// --descriptors sets the soft limit of open files; --no-room-for-threads leaves the address
// space too small for a thread's stack. Prints "port N", or "inactive" when the server did not
// start, then serves until its standard input ends, stops the server and exits with 0.
// Lines on standard input: "steal" starts a thread that takes every descriptor that comes free,
// as another part of a busy process would; "release" ends it and closes what it took. Each is
// answered with a line once done.
#include "BridgeServer.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool SetSoftLimit(int resource, rlim_t value) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = value;
    return ::setrlimit(resource, &limit) == 0;
}

// The address space in use now, in bytes.
rlim_t AddressSpace() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// Takes every descriptor that comes free until stopped, then gives them all back.
class DescriptorThief {
public:
    void Start() {
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (fd >= 0)
                    m_taken.push_back(fd);
            }
        });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : m_taken)
            ::close(fd);
        m_taken.clear();
    }
    ~DescriptorThief() { Stop(); }

private:
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
    std::vector<int> m_taken;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    bridge::BridgeServer::Settings settings;
    settings.kind =
        std::strcmp(argv[1], "game") == 0 ? bridge::ServerKind::Game : bridge::ServerKind::Launcher;
    bool noRoomForThreads = false;
    auto port = static_cast<std::uint16_t>(std::stoul(argv[2]));
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--descriptors") == 0 && i + 1 < argc) {
            if (!SetSoftLimit(RLIMIT_NOFILE, std::stoul(argv[++i])))
                return 2;
        } else if (std::strcmp(argv[i], "--no-room-for-threads") == 0) {
            noRoomForThreads = true;
        }
    }
    bridge::BridgeServer server(std::move(settings));
    // Room for a little more heap, none for an 8 MiB stack.
    if (noRoomForThreads && !SetSoftLimit(RLIMIT_AS, AddressSpace() + (2u << 20)))
        return 2;
    const bool started = server.Start(port);
    std::cout << (started ? "port " + std::to_string(port) : std::string("inactive")) << std::endl;
    DescriptorThief thief;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "steal") {
            thief.Start();
            std::cout << "stealing" << std::endl;
        } else if (line == "release") {
            thief.Stop();
            std::cout << "released" << std::endl;
        }
    }
    thief.Stop();
    server.Stop();
    return 0;
}
