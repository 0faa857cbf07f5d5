/*
 * Ends one process with SIGKILL, refusing pids that kill() would read as process groups.
 */
#include "EndProcess.h"

#include <csignal>
#include <sys/types.h>

namespace browser {

bool EndProcess(std::int64_t pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace browser
