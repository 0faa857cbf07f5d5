#pragma once

#include "PageHealth.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QWebEnginePage;

namespace browser {

// Watches a page's renderer once the player has asked something of it (another address, a
// reload): where it gives no sign of life within the time PageHealth allows, it is ended and
// the player's latest action is done again in a fresh renderer. How long it takes to answer is
// measured as it goes: while the page is shown and nothing waits for it, it is asked a question
// that costs it nothing every ProbePause, so that the time it is allowed follows how quickly it
// can answer on this machine now. Time while any page dialog of the program waits for the
// player is not counted (the engine delivers nothing meanwhile), and the program's own process
// is never ended (an engine run in a single process).
class HangWatch : public QObject {
public:
    static constexpr int ProbePauseMs = 2000;

    HangWatch(QWebEnginePage* page, PageHealth& health, QObject* parent);

    // The player asked for `action`, which is under way. An action asked while the renderer is
    // still being waited for, or being ended, takes the place of the earlier one and inherits
    // its time.
    void Watch(std::function<void()> action);
    // The renderer gave a sign of life.
    void Answered();
    // Something newer than the action to be done again has started: that action is dropped.
    void Supersede();
    // The page's renderer has ended; true where the watch ended it, and the action is done
    // again a moment later.
    bool RendererEnded();

private:
    enum class State { Idle, Waiting, Ending, Redoing };
    void Arm();
    void Decide();
    // Asks the renderer a question, where none is on its way already.
    void Probe();
    void ProbeLater();

    QWebEnginePage* m_page;
    PageHealth& m_health;
    QTimer m_timer;
    QTimer m_nextProbe; // while nothing waits for the renderer
    State m_state = State::Idle;
    std::function<void()> m_action; // the player's latest
    int m_probe = 0;                // the probe whose answer counts
    bool m_probing = false;         // it is on its way, since m_probeAsked
    PageHealth::Clock::time_point m_probeAsked;
    bool m_dialogMeanwhile = false; // a page dialog was up while it was: its time tells nothing
};

} // namespace browser
