#include "FirstPaint.h"

namespace browser {
namespace {

// A blank page and the client's own empty ones show nothing worth waiting for.
bool ShowsNothing(const QString& address) {
    return address.isEmpty() || address == QLatin1String("about:blank") ||
           address.startsWith(QLatin1String("client:"), Qt::CaseInsensitive);
}

} // namespace

void FirstPaint::LoadStarted(const QString& address) {
    Set(ShowsNothing(address) ? State::Drawn : State::Coming);
}

void FirstPaint::Committed(const QString& address) {
    // Only the document of a load still waiting: a blank page's document that reports late
    // is not it.
    if (m_state != State::Drawn && !ShowsNothing(address))
        Set(State::Committed);
}

void FirstPaint::Painted() {
    if (DocumentWaits())
        Set(State::Drawn);
}

void FirstPaint::FramePainted() {
    // Before the new document exists, a frame that paints is one of the document going.
    if (DocumentWaits())
        Set(State::Drawn);
}

void FirstPaint::LoadEnded(bool succeeded) {
    // A document that loaded whole without saying it exists will not say that it painted.
    if (!succeeded || m_state == State::Coming)
        Set(State::Drawn);
    else if (m_state == State::Committed)
        Set(State::Loaded);
}

void FirstPaint::Settled() {
    if (m_state == State::Loaded)
        Set(State::Drawn);
}

void FirstPaint::Set(State state) {
    const bool wasDrawn = Drawn();
    m_state = state;
    if (wasDrawn != Drawn() && m_handler)
        m_handler(Drawn());
}

} // namespace browser
