#include "PageHealth.h"

namespace browser {

PageHealth::AfterDeath PageHealth::RendererDied(Clock::time_point now) {
    const bool again = m_lastDeath && now - *m_lastDeath < CrashLoopTime;
    m_lastDeath = now;
    return again ? AfterDeath::ShowNotice : AfterDeath::Reload;
}

PageHealth::Dialog PageHealth::DialogAsked() {
    if (m_dialogsStopped)
        return Dialog::AnswerAtOnce;
    return ++m_dialogs > 1 ? Dialog::ShowAndOfferStop : Dialog::Show;
}

void PageHealth::PageLoaded() {
    m_dialogs = 0;
    m_dialogsStopped = false;
}

} // namespace browser
