#include "PageHealth.h"

namespace browser {

PageHealth::AfterDeath PageHealth::RendererDied(Clock::time_point now) {
    const bool again = m_lastDeath && now - *m_lastDeath < CrashLoopTime;
    m_lastDeath = now;
    return again ? AfterDeath::ShowNotice : AfterDeath::Reload;
}

} // namespace browser
