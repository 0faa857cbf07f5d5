#include "ProcessSetup.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A request that comes this long after the first, while the program is still ending, finds it
// stuck, and ends the process at once, as the system would have.
constexpr time_t StuckSeconds = 5;

// The signal handler's work: a byte into a pipe that the window thread watches. Requests come in
// bunches that mean one end: a terminal closing sends its jobs SIGHUP twice (the shell, then the
// kernel), and a session that ends sends SIGTERM on top; a player presses Ctrl+C twice. Each
// of them is answered by the end already under way, which saves the profile; only one that comes
// when that end has been stuck for a while ends the process in its stead.
int endRequests[2] = {-1, -1};
bool requested = false; // only the handler reads and writes these, one signal at a time
timespec firstRequest{};

extern "C" void RequestEnd(int signal) {
    const int saved = errno;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    if (!requested) {
        requested = true;
        firstRequest = now;
    } else if (now.tv_sec - firstRequest.tv_sec >= StuckSeconds) {
        struct sigaction system {};
        system.sa_handler = SIG_DFL;
        ::sigaction(signal, &system, nullptr); // async-signal-safe, unlike std::signal
        ::raise(signal); // delivered as the handler returns
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(endRequests[1], &byte, 1);
    errno = saved;
}

} // namespace

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void OnEndRequest(QObject* context, std::function<void()> onRequest) {
    if (endRequests[0] < 0 && ::pipe2(endRequests, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(endRequests[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [onRequest = std::move(onRequest), answered = false]() mutable {
                         char drained[64];
                         while (::read(endRequests[0], drained, sizeof drained) > 0) {
                         }
                         if (!std::exchange(answered, true))
                             onRequest();
                     });
    struct sigaction action {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : EndSignals)
        ::sigaction(signal, &action, nullptr);
}

void OnSessionEnd(QObject*, std::function<void()>) {}
