#include "ProcessSetup.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler's work: a byte into a pipe that the window thread watches, and the system's
// own action back for SIGTERM and SIGINT, so that a second request ends the process at once even
// while the window thread is too busy to read the first: a user pressing Ctrl+C twice means it.
// A hang-up is no such second request: closing a terminal sends its jobs SIGHUP twice (the
// shell, then the kernel), a few milliseconds apart, and the first is being answered already.
int endRequests[2] = {-1, -1};

extern "C" void RequestEnd(int) {
    const int saved = errno;
    struct sigaction next {};
    for (const int signal : EndSignals) {
        next.sa_handler = signal == SIGHUP ? SIG_IGN : SIG_DFL;
        ::sigaction(signal, &next, nullptr); // async-signal-safe, unlike std::signal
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
                     [onRequest = std::move(onRequest)] {
                         char drained[64];
                         while (::read(endRequests[0], drained, sizeof drained) > 0) {
                         }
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
