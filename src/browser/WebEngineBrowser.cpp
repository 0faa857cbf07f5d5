#include "WebEngineBrowser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <utility>

namespace browser {
namespace {

constexpr char ClientScheme[] = "client";
constexpr char BlankPage[] = "about:blank";

// Answers every "client:" request with an empty page, so that a load-game navigation completes
// and its address reaches the navigation handlers.
class ClientSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* body = new QBuffer(job);
        body->setData(QByteArrayLiteral("<html><head></head><body></body></html>"));
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), body);
    }
};

// A random token known only to the client's own script world, so a page cannot forge reports.
const QString& ReportToken() {
    static const QString token = QString::number(QRandomGenerator::system()->generate64(), 36) +
                                 QString::number(QRandomGenerator::system()->generate64(), 36);
    return token;
}

QString JsStringLiteral(const QString& text) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

// Runs in every document, frames included, in a script world of its own. The page's navigation
// events carry load-game addresses byte for byte, which the engine's own URL type cannot.
QString ReporterScript() {
    return QStringLiteral(R"((function () {
  const token = %1;
  const top = window === window.top;
  const report = (kind, url) => console.log(token + kind + url);
  if (top) {
    if (window.navigation)
      navigation.addEventListener('navigate', e => report('N', e.destination.url));
  } else {
    document.addEventListener('DOMContentLoaded', () => report('F', location.href));
  }
})();)")
        .arg(JsStringLiteral(ReportToken()));
}

QString ToQString(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The address as the page knows it, or empty when the engine's URL type could not hold it.
QString AddressText(const QUrl& url) {
    return url.isValid() && !url.isEmpty() ? url.toString(QUrl::FullyEncoded) : QString();
}

} // namespace

class BrowserPage : public QWebEnginePage {
public:
    using Reporter = std::function<void(QChar kind, const QString& url)>;
    BrowserPage(QWebEngineProfile* profile, QObject* parent, Reporter reporter)
        : QWebEnginePage(profile, parent), m_reporter(std::move(reporter)) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        const QString& token = ReportToken();
        if (message.startsWith(token) && message.size() > token.size()) {
            m_reporter(message.at(token.size()), message.mid(token.size() + 1));
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

private:
    Reporter m_reporter;
};

void RegisterClientScheme() {
    QWebEngineUrlScheme scheme(ClientScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* SharedProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QStringLiteral("Varnel"), QCoreApplication::instance());
        p->installUrlSchemeHandler(ClientScheme, new ClientSchemeHandler(p));
        QWebEngineScript reporter;
        reporter.setName(QStringLiteral("varnel-navigation"));
        reporter.setInjectionPoint(QWebEngineScript::DocumentCreation);
        reporter.setWorldId(QWebEngineScript::ApplicationWorld);
        reporter.setRunsOnSubFrames(true);
        reporter.setSourceCode(ReporterScript());
        p->scripts()->insert(reporter);
        return p;
    }();
    return profile;
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : QWidget(parent), m_view(new QWebEngineView(this)),
      m_page(new BrowserPage(SharedProfile(), m_view,
                             [this](QChar kind, const QString& url) { OnPageReport(kind, url); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
}

WebEngineBrowser::~WebEngineBrowser() = default;

void WebEngineBrowser::Navigate(const std::u16string& url) {
    const QString text = ToQString(url);
    if (m_blankInFlight && text != QLatin1String(BlankPage)) {
        m_queued = text;
        m_hasQueued = true;
        return;
    }
    Start(text);
}

void WebEngineBrowser::Start(const QString& text) {
    m_requestedText = text;
    m_blankInFlight = text == QLatin1String(BlankPage);
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        m_page->load(url);
    } else if (text.contains(QLatin1Char(':')) && !text.startsWith(QLatin1Char(':'))) {
        // An address with a scheme that QUrl cannot hold (a load-game address): let the current
        // document go there, which the engine parses on its own.
        m_page->runJavaScript(QStringLiteral("location.href = %1;").arg(JsStringLiteral(text)),
                              QWebEngineScript::ApplicationWorld);
    } else {
        m_page->load(QUrl::fromUserInput(text));
    }
}

void WebEngineBrowser::Stop() {
    m_hasQueued = false;
    m_blankInFlight = false;
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::Refresh() {
    m_page->triggerAction(QWebEnginePage::Reload);
}

std::u16string WebEngineBrowser::LocationURL() const {
    const QString address = AddressText(m_page->url());
    return (address.isEmpty() ? m_completedText : address).toStdU16String();
}

void WebEngineBrowser::ExecScript(const std::u16string& script) {
    m_page->runJavaScript(ToQString(script), QWebEngineScript::MainWorld);
}

void WebEngineBrowser::OnPageReport(QChar kind, const QString& url) {
    if (kind == QLatin1Char('N')) {
        m_requestedText = url;
    } else if (kind == QLatin1Char('F')) {
        RaiseNavigateComplete2(url.toStdU16String());
        RaiseDocumentComplete();
    }
}

void WebEngineBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_busy = true;
        return;
    }
    m_busy = false;
    const bool blankEnded = m_blankInFlight && info.url() == QUrl(QLatin1String(BlankPage));
    if (blankEnded)
        m_blankInFlight = false;
    if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus) {
        const QString address = AddressText(info.url());
        m_completedText = address.isEmpty() ? m_requestedText : address;
        RaiseNavigateComplete2(m_completedText.toStdU16String());
        RaiseDocumentComplete();
    }
    if (blankEnded && std::exchange(m_hasQueued, false))
        Start(m_queued);
}

} // namespace browser
