#include "ProcessSetup.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler's only work: a byte into a pipe that the window thread watches.
int endRequests[2] = {-1, -1};

extern "C" void RequestEnd(int) {
    const int saved = errno;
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
                         // A second request, while this one is carried out, ends the process
                         // the system's way: a user pressing Ctrl+C twice means it.
                         for (const int signal : EndSignals)
                             std::signal(signal, SIG_DFL);
                         onRequest();
                     });
    struct sigaction action {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : EndSignals)
        ::sigaction(signal, &action, nullptr);
}
