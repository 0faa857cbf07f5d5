/*
 * Turns the times and events its caller reports into decisions; it sets no timer and reads no
 * clock, so `now` must come from one steady clock. The hang watch adds a finished span to the one
 * running since `m_askedSince`, and a dialog splits the two. Dialog and download state lasts until
 * PageLoaded, while deaths, answer times and load failures outlive the document.
 */
#include "PageHealth.h"

#include <algorithm>

namespace browser {

void PageHealth::Asked(Clock::time_point now) {
    if (m_askedSince)
        return;
    m_askedSince = now;
    m_countedBefore = {};
}

void PageHealth::Answered() {
    m_askedSince.reset();
}

void PageHealth::DialogsShown(bool shown, Clock::time_point now) {
    // A repeated report must change nothing: a second "shown" would add the same span again.
    if (shown == m_dialogsShown)
        return;
    m_dialogsShown = shown;
    if (!m_askedSince)
        return;
    if (shown) {
        m_countedBefore += now - *m_askedSince;
        return;
    }
    // Counting goes on from now, with at least AfterDialogTime left.
    m_countedBefore = std::min<Clock::duration>(m_countedBefore, TimeAllowed() - AfterDialogTime);
    m_askedSince = now;
}

void PageHealth::AnswerTook(Clock::duration took) {
    m_answers.push_back(took);
    if (m_answers.size() > AnswersKept)
        m_answers.pop_front();
}

PageHealth::Clock::duration PageHealth::TimeAllowed() const {
    const Clock::duration slowest = m_answers.empty()
                                        ? Clock::duration::zero()
                                        : *std::max_element(m_answers.begin(), m_answers.end());
    // A slowest answer of 4 s gives 7 + 3 * 4 = 19 s; one of 8 s would give 31 s and is cut to 30
    // s.
    return std::min<Clock::duration>(HangTime + SlowAnswerTimes * slowest, LongestHangTime);
}

std::optional<PageHealth::Clock::duration> PageHealth::TimeToAnswer(Clock::time_point now) const {
    if (!m_askedSince || m_dialogsShown)
        return std::nullopt;
    return TimeAllowed() - m_countedBefore - (now - *m_askedSince);
}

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
    m_downloadsAllowed.reset();
    m_downloadsSaved = 0;
}

PageHealth::Download PageHealth::DownloadAsked(Clock::time_point now) {
    if (m_downloadsAllowed == false)
        return Download::Refuse;
    // TakePress stands first so that the press is used up even where downloads are already
    // allowed.
    if (TakePress(now) || m_downloadsAllowed == true) {
        ++m_downloadsSaved;
        return Download::Save;
    }
    return Download::Ask;
}

PageHealth::Clock::duration PageHealth::LoadFailed() {
    // The pauses run 2, 4, 8, then 10 s; the bound of 10 keeps the shift from overflowing after
    // many failures.
    const int doublings = std::min(m_loadFailures++, 10);
    return std::min<Clock::duration>(FirstRetryPause * (1 << doublings), LongestRetryPause);
}

} // namespace browser
