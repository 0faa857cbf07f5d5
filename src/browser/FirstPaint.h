#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace browser {

// Whether the top-level page has drawn anything of its own yet, from the engine's load events
// and the page's reports: from the start of a load until the document it brings, or any frame
// of it, has painted, the window shows only what was there before (a blank page, the last frame
// of the page being reloaded). A document that has loaded whole and still drawn nothing a
// moment later is what the page is (an empty body, content that comes much later): drawn. A
// load that brings no document of ours (it failed or stopped, its renderer ended, a document
// whose script cannot report) counts as drawn: nothing more will come of it.
class FirstPaint {
public:
    // Told `false` when a page starts to come and nothing of it is drawn, `true` when it is.
    using Handler = std::function<void(bool drawn)>;
    // How long a document that has loaded whole may still take to paint before it is taken
    // as drawn.
    static constexpr std::chrono::milliseconds SettleTime{1500};

    explicit FirstPaint(Handler handler) : m_handler(std::move(handler)) {}

    // A top-level load of `address` started.
    void LoadStarted(const QString& address);
    // A top-level document of `address` was created.
    void Committed(const QString& address);
    // The top-level document painted for the first time.
    void Painted();
    // A frame of the page painted for the first time: a page that is one full-size frame (a
    // portal around the game server's page) draws only there.
    void FramePainted();
    // The load ended; what it brought goes on drawing where it succeeded.
    void LoadEnded(bool succeeded);
    // Whether a document loaded whole and has not painted yet: Settled() is due SettleTime
    // after the load's end.
    bool Settling() const { return m_state == State::Loaded; }
    // SettleTime has passed since the load's end.
    void Settled();
    // Nothing is left to wait for: the load's renderer ended, or the program's notice or one
    // of the page's dialogs stands in the page's place.
    void Abandoned() { Set(State::Drawn); }

    bool Drawn() const { return m_state == State::Drawn; }

private:
    enum class State {
        Drawn,     // nothing is on its way
        Coming,    // a load started; its document does not exist yet
        Committed, // its document exists and has not painted yet
        Loaded,    // and has loaded whole
    };
    void Set(State state);
    bool DocumentWaits() const { return m_state == State::Committed || m_state == State::Loaded; }

    Handler m_handler;
    State m_state = State::Drawn;
};

} // namespace browser
