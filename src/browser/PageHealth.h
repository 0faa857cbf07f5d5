#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace browser {

// What the client does about a page that misbehaves, from what it saw and when: a renderer that
// gives no answer for a long while after the player asked something of it hangs, and is ended;
// one that dies is brought back, unless it died a moment before too (a crash loop), when the
// player is told instead and offered to load the page again. A page that raises dialog after
// dialog is offered, from its second one, to be stopped; once stopped, its dialogs are answered
// at once until it is loaded again. A page of the client's own sites that cannot be loaded is
// tried again after a pause that grows with each failure. A page downloads one file for each
// press of the player's; more, only as the player allows.
class PageHealth {
public:
    using Clock = std::chrono::steady_clock;
    // A renderer that has not answered in this long since the player asked something of it
    // hangs, where it has answered quickly before. Long enough for a finite task of a few
    // seconds; short enough that F5 on a hung page runs it afresh within 10 s.
    static constexpr std::chrono::milliseconds HangTime{7000};
    // A renderer that answered slowly before (a busy machine, a page that works in long
    // stretches) gets this many times its slowest recent answer on top, up to LongestHangTime.
    static constexpr int SlowAnswerTimes = 3;
    static constexpr std::size_t AnswersKept = 5;
    static constexpr std::chrono::milliseconds LongestHangTime{30000};
    // Where a page dialog closes with less than this left of the time allowed, the renderer gets
    // this long: the engine has delivered nothing while the dialog was up.
    static constexpr std::chrono::milliseconds AfterDialogTime{2000};
    // A renderer that dies again within this long of its last death is in a crash loop.
    static constexpr std::chrono::seconds CrashLoopTime{20};
    // The pauses between attempts to load a page that failed: the first, and the longest, which
    // a site back after however long an outage waits at most before it is shown (an attempt
    // costs one connection).
    static constexpr std::chrono::seconds FirstRetryPause{2};
    static constexpr std::chrono::seconds LongestRetryPause{10};

    // The hang watch's clock. The player asked something of the page at `now`; a question
    // already waiting keeps its time (the renderer has not answered since then).
    void Asked(Clock::time_point now);
    // The renderer gave a sign of life: nothing is waiting for it any more.
    void Answered();
    // A page dialog came up, or the last one closed: the time between is not counted.
    void DialogsShown(bool shown, Clock::time_point now);
    // The renderer answered a question in `took` (no dialog up meanwhile).
    void AnswerTook(Clock::duration took);
    // How long the renderer has to answer, from its recent answers.
    Clock::duration TimeAllowed() const;
    // How long the renderer still has to answer: none where nothing waits for it or a dialog is
    // up, zero or less where it hangs.
    std::optional<Clock::duration> TimeToAnswer(Clock::time_point now) const;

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

    // A page of the client's own sites could not be loaded: the pause before it is tried again,
    // twice as long as the last, FirstRetryPause at first, LongestRetryPause at most.
    Clock::duration LoadFailed();
    // A page loaded: the next failure pauses FirstRetryPause again.
    void LoadSucceeded() { m_loadFailures = 0; }

    // How long a press of the player's on the page lets it start a download, as long as a
    // browser's user activation lasts.
    static constexpr std::chrono::seconds GestureTime{5};
    // The player pressed a key or a button on the page.
    void Gesture(Clock::time_point now) { m_gesture = now; }
    enum class Download { Save, Ask, Refuse };
    // The page starts a download: one for each press of the player's is saved; any other is the
    // player's to allow or refuse, asked once until the page is loaded again. Refused, the page
    // saves nothing more, whatever the player presses, until it is loaded again.
    Download DownloadAsked(Clock::time_point now);
    // The player's answer to the question, for the download that asked it and those after.
    void DownloadsAnswered(bool allowed) {
        m_downloadsAllowed = allowed;
        m_downloadsSaved += allowed ? 1 : 0;
    }
    // Whether the player pressed on the page within GestureTime of `now`: the press is taken,
    // as a download takes it (one thing a press).
    bool TakePress(Clock::time_point now) {
        const bool pressed = m_gesture && now - *m_gesture <= GestureTime;
        m_gesture.reset();
        return pressed;
    }
    // Whether the document has saved a download already: a question now is of more than one.
    bool SavedADownload() const { return m_downloadsSaved > 0; }

private:
    // Since when the renderer has been asked, and how much of its time was counted before the
    // dialogs that are up now came.
    std::optional<Clock::time_point> m_askedSince;
    Clock::duration m_countedBefore{};
    std::deque<Clock::duration> m_answers; // the latest, AnswersKept at most
    bool m_dialogsShown = false;
    std::optional<Clock::time_point> m_lastDeath;
    int m_dialogs = 0;
    bool m_dialogsStopped = false;
    int m_loadFailures = 0;
    std::optional<Clock::time_point> m_gesture; // not yet used by a download
    std::optional<bool> m_downloadsAllowed;
    int m_downloadsSaved = 0; // by the document now there
};

} // namespace browser
