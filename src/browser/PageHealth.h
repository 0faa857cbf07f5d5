#pragma once

#include <chrono>
#include <optional>

namespace browser {

// What the client does about a page that misbehaves, from what it saw and when: a renderer that
// gives no answer for a while hangs, and is ended; one that dies is brought back, unless it died
// a moment before too (a crash loop), when the player is told instead and offered to load the
// page again. A page that raises dialog after dialog is offered, from its second one, to be
// stopped; once stopped, its dialogs are answered at once until it is loaded again.
class PageHealth {
public:
    using Clock = std::chrono::steady_clock;
    // A page that has not answered in this long since the player asked something of it hangs.
    static constexpr std::chrono::milliseconds AnswerTime{2000};
    // A renderer that dies again within this long of its last death is in a crash loop.
    static constexpr std::chrono::seconds CrashLoopTime{20};

    enum class AfterDeath { Reload, ShowNotice };
    // The page's renderer died at `now`, not ended by the client.
    AfterDeath RendererDied(Clock::time_point now);

    enum class Dialog {
        Show,             // a dialog as any
        ShowAndOfferStop, // with the offer to stop the page's further dialogs
        AnswerAtOnce,     // the player stopped them: alert returns, confirm false, prompt null
    };
    // The page asks for an alert, a confirmation or a prompt.
    Dialog DialogAsked();
    // The player chose to stop the page's further dialogs.
    void StopDialogs() { m_dialogsStopped = true; }
    // Another document, or the same one loaded again: its dialogs count afresh.
    void PageLoaded();

private:
    std::optional<Clock::time_point> m_lastDeath;
    int m_dialogs = 0;
    bool m_dialogsStopped = false;
};

} // namespace browser
