#include "HangWatch.h"

#include "EndProcess.h"
#include "LogFile.h"
#include "PageDialog.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <chrono>

namespace browser {
namespace {

Q_LOGGING_CATEGORY(hangLog, "varnel.hang", QtWarningMsg)

PageHealth::Clock::time_point Now() {
    return PageHealth::Clock::now();
}

// The page's renderer process, where it is one of its own (none yet, a dead one, or the program
// itself in a single-process engine: 0).
qint64 OwnRenderer(const QWebEnginePage& page) {
    const qint64 pid = page.renderProcessPid();
    return pid > 0 && pid != QCoreApplication::applicationPid() ? pid : 0;
}

} // namespace

HangWatch::HangWatch(QWebEnginePage* page, PageHealth& health, QObject* parent)
    : QObject(parent), m_page(page), m_health(health) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HangWatch::Decide);
    m_nextProbe.setSingleShot(true);
    connect(&m_nextProbe, &QTimer::timeout, this, [this] {
        // Only a page on the screen: a hidden one's renderer is let rest, or let go.
        if (m_state == State::Idle && m_page->isVisible() &&
            m_page->lifecycleState() == QWebEnginePage::LifecycleState::Active)
            Probe();
    });
    connect(&PageDialogsUp::Instance(), &PageDialogsUp::Changed, this, [this](bool up) {
        m_health.DialogsShown(up, Now());
        m_dialogMeanwhile = m_dialogMeanwhile || up;
        if (m_state == State::Waiting)
            Arm();
    });
    m_health.DialogsShown(PageDialogsUp::Instance().Any(), Now());
}

void HangWatch::Watch(std::function<void()> action) {
    m_action = std::move(action);
    if (m_state == State::Ending)
        return; // done once the renderer has ended
    if (m_state == State::Waiting)
        return; // the renderer has not answered since the earlier action
    m_state = State::Idle;
    if (!OwnRenderer(*m_page))
        return; // nothing of its own to end
    m_state = State::Waiting;
    m_health.Asked(Now());
    Probe();
    Arm();
}

void HangWatch::Probe() {
    m_nextProbe.stop();
    const auto asked = Now();
    // The answer to one on its way is the one to wait for; unless it is lost (the engine
    // dropped the page's renderer, and with it what it owed).
    if ((m_probing && asked - m_probeAsked < PageHealth::LongestHangTime) || !OwnRenderer(*m_page))
        return;
    m_probing = true;
    m_probeAsked = asked;
    m_dialogMeanwhile = PageDialogsUp::Instance().Any();
    const int probe = ++m_probe;
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [this, probe, asked](const QVariant& answer) {
                              if (probe != m_probe)
                                  return; // a renderer's that has ended since
                              m_probing = false;
                              const auto took = Now() - asked;
                              qCDebug(hangLog)
                                  << "answered in" << took / std::chrono::milliseconds(1) << "ms";
                              if (!answer.isValid())
                                  return; // its document went first
                              if (!m_dialogMeanwhile)
                                  m_health.AnswerTook(took);
                              Answered();
                          });
}

void HangWatch::ProbeLater() {
    m_nextProbe.start(ProbePauseMs);
}

void HangWatch::Answered() {
    if (m_state == State::Waiting) {
        m_state = State::Idle;
        m_health.Answered();
        m_timer.stop();
    }
    // Else a decision taken stands: the renderer is being ended.
    if (m_state == State::Idle)
        ProbeLater();
}

void HangWatch::Supersede() {
    if (m_state == State::Redoing)
        m_state = State::Idle;
}

void HangWatch::Arm() {
    const auto left = m_health.TimeToAnswer(Now());
    if (!left) {
        m_timer.stop(); // a dialog waits for the player
        return;
    }
    using std::chrono::milliseconds;
    m_timer.start(
        std::max<milliseconds::rep>(0, std::chrono::duration_cast<milliseconds>(*left).count()));
}

void HangWatch::Decide() {
    const auto left = m_health.TimeToAnswer(Now());
    if (m_state != State::Waiting || !left)
        return;
    if (*left > PageHealth::Clock::duration::zero()) {
        Arm(); // woken early
        return;
    }
    // No sign of life: the renderer is stuck (a script that never returns). It is ended, and
    // the engine reports its end as it reports a crash.
    const qint64 pid = OwnRenderer(*m_page);
    m_health.Answered();
    if (pid && EndProcess(pid)) {
        text::Log(u"page: the renderer gave no answer and was ended");
        m_state = State::Ending;
    } else {
        m_state = State::Idle;
    }
}

bool HangWatch::RendererEnded() {
    m_timer.stop();
    m_nextProbe.stop();
    m_health.Answered();
    ++m_probe; // a dead renderer answers nothing more
    m_probing = false;
    if (m_state != State::Ending) {
        m_state = State::Idle;
        return false;
    }
    // In a fresh renderer, once the engine has finished with the old one; unless something
    // newer has started meanwhile, which is the player's last word.
    m_state = State::Redoing;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_state != State::Redoing)
                return;
            m_state = State::Idle;
            const std::function<void()> action = m_action; // may ask for another
            if (action)
                action();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace browser
