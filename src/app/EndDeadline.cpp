/*
 * A watcher thread sleeps until the destructor sets a flag under the mutex, or logs and exits the
 * process.
 */
#include "EndDeadline.h"

#include "LogFile.h"

#include <cstdio>
#include <cstdlib>

void EndNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

EndDeadline::EndDeadline(std::chrono::milliseconds within)
    : m_watch([this, within] {
          std::unique_lock lock(m_mutex);
          // The predicate catches a flag set before the wait began.
          if (m_met.wait_for(lock, within, [this] { return m_done; }))
              return;
          text::Log(u"end: the browser engine did not let go in time; the program ends without "
                    u"it, and the browser profile may not be written");
          EndNow();
      }) {}

EndDeadline::~EndDeadline() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_met.notify_one();
    // Joined before the members that the thread uses are destroyed.
    m_watch.join();
}
