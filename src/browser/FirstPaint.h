#pragma once

#include <QString>
#include <functional>

namespace browser {

// Whether the top-level page has drawn anything of its own yet, from the engine's load events
// and the page's reports: from the start of a load until the document it brings has painted,
// the window shows only what was there before (a blank page, the last frame of the page being
// reloaded). A load that brings no document of ours (it failed or stopped, its renderer ended,
// a document whose script cannot report) counts as drawn: nothing more will come of it.
class FirstPaint {
public:
    // Told `false` when a page starts to come and nothing of it is drawn, `true` when it is.
    using Handler = std::function<void(bool drawn)>;

    explicit FirstPaint(Handler handler) : m_handler(std::move(handler)) {}

    // A top-level load of `address` started.
    void LoadStarted(const QString& address);
    // A top-level document of `address` was created.
    void Committed(const QString& address);
    // The top-level document painted for the first time.
    void Painted();
    // The load ended; what it brought goes on drawing where it succeeded.
    void LoadEnded(bool succeeded);
    // Nothing is left to wait for: the load's renderer ended, or the program's notice or one
    // of the page's dialogs stands in the page's place.
    void Abandoned() { Set(State::Drawn); }

    bool Drawn() const { return m_state == State::Drawn; }

private:
    enum class State {
        Drawn,     // nothing is on its way
        Coming,    // a load started; its document does not exist yet
        Committed, // its document exists and has not painted yet
    };
    void Set(State state);

    Handler m_handler;
    State m_state = State::Drawn;
};

} // namespace browser
