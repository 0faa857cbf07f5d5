/*
 * Terminates a process through a handle opened with only that right, and closes the handle whether
 * or not termination succeeded.
 */
#include "EndProcess.h"

#include <windows.h>

namespace browser {

bool EndProcess(std::int64_t pid) {
    if (pid <= 0)
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool ended = ::TerminateProcess(process, 1) != 0;
    ::CloseHandle(process);
    return ended;
}

} // namespace browser
