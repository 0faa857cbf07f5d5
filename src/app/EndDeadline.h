#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the process with status 0 where the program's own end has not finished within a time:
// the browser engine lets its profile go only once its pages have let go of it, and a page's
// script that never returns, in an engine run in the program's own process, would hold the
// program for ever. Said in the log. The end has finished when this goes.
// Ends the process at once with status 0, what it has written flushed: nothing of the program's
// end, nor of the loops it is in, runs after.
[[noreturn]] void EndNow();

class EndDeadline {
public:
    explicit EndDeadline(std::chrono::milliseconds within);
    ~EndDeadline();
    EndDeadline(const EndDeadline&) = delete;
    EndDeadline& operator=(const EndDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_met;
    bool m_done = false;
    std::thread m_watch;
};
