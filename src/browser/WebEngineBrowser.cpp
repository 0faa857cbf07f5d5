#include "WebEngineBrowser.h"

#include "ChannelSites.h"
#include "DocumentScript.h"
#include "Downloads.h"
#include "EngineApi.h"
#include "HangWatch.h"
#include "LogFile.h"
#include "PageChannelHost.h"
#include "PageDialogs.h"
#include "PageNotice.h"
#include "PageReach.h"
#include "SitePermissions.h"
#include "SiteTitle.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QPushButton>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNotification>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <algorithm>
#include <iterator>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace browser {
namespace {

// What the engine and the page's own reports say of each top-level load, for finding out why a
// page never reached the window's rules (QT_LOGGING_RULES=varnel.page.debug=true).
Q_LOGGING_CATEGORY(pageLog, "varnel.page", QtWarningMsg)

constexpr char ClientScheme[] = "client";
constexpr char BlankPage[] = "about:blank";
constexpr char ClientPrefix[] = "client:";
constexpr int DiscardDelayMs = 1000;
// How long a discarded page's memory takes to be freed, as near as it matters.
constexpr int ReturnMemoryDelayMs = 2000;
// How long after a page's load its loading's temporary memory has been freed.
constexpr int LoadedReturnMemoryDelayMs = 500;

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

// Runs in every document, frames included, in a script world of its own, as the document is
// created. The top-level document reports that it committed, with its address, and when it first
// painted (the engine's paint timing), a frame when its document is ready and when it first
// painted (a page that is one full-size frame draws only there); the page's navigation events
// carry load-game addresses
// byte for byte, which the engine's own URL type cannot, and are reported with the address of
// the document that raised them (a serialised address holds no blank).
QString ReporterScript() {
    return QStringLiteral(R"((function () {
  const token = %1;
  const top = window === window.top;
  const report = (kind, url) => console.log(token + kind + url);
  // Reports `kind` as the document first paints; false where the engine cannot tell.
  const onFirstPaint = kind => {
    try {
      const painted = new PerformanceObserver(() => {
        painted.disconnect();
        report(kind, location.href);
      });
      painted.observe({type: 'paint', buffered: true});
      return true;
    } catch (e) {
      return false;
    }
  };
  if (top) {
    report('C', location.href);
    if (window.navigation)
      navigation.addEventListener('navigate', e => report('N', location.href + ' ' + e.destination.url));
    if (!onFirstPaint('P'))
      report('P', location.href); // no way to tell: as good as drawn
  } else {
    // Who asked for a frame's address of the client's own scheme or of another program's:
    // the frame's document.
    if (window.navigation)
      navigation.addEventListener('navigate', e => {
        if (!/^(https?|blob|data|about):/i.test(e.destination.url))
          report('M', location.href + ' ' + e.destination.url);
      });
    document.addEventListener('DOMContentLoaded', () => report('F', location.href));
    onFirstPaint('Q');
  }
})();)")
        .arg(JsStringLiteral(ReportToken()));
}

// What every page of the program's may reach beyond its own site, as a careful browser sets it:
// no file from a local document, no plug-in or built-in PDF viewer (the engine's own pages), no
// file dropped on a view opened as a page, no insecure content in a secure page, no location
// on an insecure one, no clipboard or screen without the player.
void LimitPageReach(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    // Another program's address is never the engine's to open: a window's own page hands it
    // to OpenExternal, any other page opens none.
    settings->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
    for (const S::WebAttribute attribute :
         {S::LocalContentCanAccessFileUrls, S::LocalContentCanAccessRemoteUrls, S::PluginsEnabled,
          S::PdfViewerEnabled, S::NavigateOnDropEnabled, S::AllowRunningInsecureContent,
          S::AllowGeolocationOnInsecureOrigins, S::JavascriptCanAccessClipboard,
          S::JavascriptCanPaste, S::ScreenCaptureEnabled})
        settings->setAttribute(attribute, false);
}

// Gives the pages of memory that the process has freed back to the system. The C library keeps
// them for later allocations otherwise, and a discarded page frees megabytes that a running game
// never asks for again.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// An address of the client's own scheme, whatever the case of its first letter.
bool IsClientAddress(const QString& text) {
    return text.startsWith(QLatin1String(ClientPrefix), Qt::CaseInsensitive);
}

QString ToQString(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The address as the page knows it, or empty when the engine's URL type could not hold it.
QString AddressText(const QUrl& url) {
    return url.isValid() && !url.isEmpty() ? url.toString(QUrl::FullyEncoded) : QString();
}

// The program's arguments meant for the engine: those after "--webEngineArgs".
QStringList EngineArguments(const QStringList& arguments) {
    const auto marker = std::find_if(arguments.begin(), arguments.end(), [](const QString& a) {
        return a.compare(QLatin1String("--webEngineArgs"), Qt::CaseInsensitive) == 0;
    });
    return marker == arguments.end() ? QStringList()
                                     : QStringList(std::next(marker), arguments.end());
}

} // namespace

class BrowserPage : public DialogPage {
public:
    using Reporter = std::function<void(QChar kind, const QString& url)>;
    // Answers whether a navigation to `url` may go ahead.
    using Gate = std::function<bool(const QUrl& url, bool isMainFrame)>;
    // Whether a document at an address is one of the client's own sites.
    using OwnSite = std::function<bool(const QUrl& url)>;
    BrowserPage(QWebEngineProfile* profile, QWidget* owner, Reporter reporter, Gate gate,
                WindowOpener openWindow, PageDialogs* dialogs, OwnSite ownSite)
        : DialogPage(profile, owner, dialogs), m_owner(owner), m_reporter(std::move(reporter)),
          m_gate(std::move(gate)), m_openWindow(std::move(openWindow)),
          m_ownSite(std::move(ownSite)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return m_gate(url, isMainFrame);
    }

    QWebEnginePage* createWindow(WebWindowType type) override {
        return OpenWindowFor(this, type, m_owner, m_openWindow, m_ownSite(url()));
    }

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
    QWidget* m_owner; // of the windows that the page opens
    Reporter m_reporter;
    Gate m_gate;
    WindowOpener m_openWindow;
    OwnSite m_ownSite;
};

std::string EngineVersion() {
    return std::string("Browser engine: Qt WebEngine ") + qWebEngineVersion() + ", Chromium " +
           qWebEngineChromiumVersion() + ", security patch level " +
           qWebEngineChromiumSecurityPatchVersion();
}

namespace {

bool HasEngineFlag(const QLatin1String& flag, const QString& engineFlags,
                   const QStringList& arguments) {
    return engineFlags.simplified().split(QLatin1Char(' ')).contains(flag) ||
           arguments.contains(flag);
}

} // namespace

bool EngineGpuDisabled(const QString& engineFlags, const QStringList& arguments) {
    return HasEngineFlag(QLatin1String("--disable-gpu"), engineFlags, arguments);
}

bool EngineInProgramProcess() {
    return HasEngineFlag(QLatin1String("--single-process"),
                         qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"),
                         QCoreApplication::arguments());
}

QString EngineFlagsFor(const QString& engineFlags, const QStringList& arguments,
                       const QString& renderer) {
    static const QLatin1String software[] = {QLatin1String("llvmpipe"), QLatin1String("softpipe"),
                                             QLatin1String("swrast"),
                                             QLatin1String("Software Rasterizer")};
    const QLatin1String ignore("--ignore-gpu-blocklist");
    QString chosen = engineFlags.trimmed();
    // The engine reads the variable as flags apart at blanks, a blank inside quotes kept.
    const auto add = [&chosen](const QString& flag) {
        if (!chosen.isEmpty())
            chosen += QLatin1Char(' ');
        chosen +=
            flag.contains(QLatin1Char(' ')) ? QLatin1Char('"') + flag + QLatin1Char('"') : flag;
    };
    const QStringList fromArguments = EngineArguments(arguments);
    for (const QString& flag : fromArguments)
        add(flag);
    const bool isSoftware = std::any_of(std::begin(software), std::end(software),
                                        [&](QLatin1String s) { return renderer.contains(s); });
    const bool ignoring = fromArguments.contains(ignore) ||
                          engineFlags.simplified().split(QLatin1Char(' ')).contains(ignore);
    if (isSoftware && !ignoring)
        add(ignore);
    return chosen;
}

// The OpenGL renderer that windows of this display get; empty without OpenGL.
QString OpenGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    return name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
}

void ChooseEngineFlags() {
    static bool chosen = false;
    if (std::exchange(chosen, true))
        return;
    const QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    const QStringList arguments = QCoreApplication::arguments();
    // Without the GPU there is no WebGL whatever the flags, and no OpenGL to ask about.
    const bool gpu = !EngineGpuDisabled(flags, arguments) &&
                     QQuickWindow::graphicsApi() != QSGRendererInterface::Software;
    const QString chosenFlags =
        EngineFlagsFor(flags, arguments, gpu ? OpenGlRenderer() : QString());
    if (chosenFlags != flags)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chosenFlags.toLocal8Bit());
}

void PrepareEngine(int argc, char** argv) {
    QWebEngineUrlScheme scheme(ClientScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_LINUX
    // The pages' content in the accessibility tree for a screen reader: the engine on Linux
    // leaves it out unless told (Qt 6.4). Told, it still builds the tree only while assistive
    // technology is on, so without one this costs nothing. A value the user set stays.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
#endif

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool backendChosen = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
                               qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    if (!backendChosen &&
        EngineGpuDisabled(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), arguments))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

namespace {
QPointer<QWebEngineProfile> sharedProfile;
std::function<void(const QString&, const QString&)> showNotification;
// The client's own sites, as the windows' browsers were given them: a notification of any other
// site says whose it is.
std::weak_ptr<const ChannelSites> notifyingSites;

// A notification's title as the player is shown it: a site that is not one of the client's own
// is named, so that another site's notice cannot pass for the game's.
QString NotificationTitle(const QWebEngineNotification& notification) {
    const std::shared_ptr<const ChannelSites> sites = notifyingSites.lock();
    if (sites && sites->Admits(notification.origin()))
        return notification.title();
    return SiteTitle(notification.origin(), {}) + QStringLiteral(" 的通知：") +
           notification.title();
}
} // namespace

void ShowPageNotificationsWith(std::function<void(const QString&, const QString&)> show) {
    showNotification = std::move(show);
}

QWebEngineProfile* SharedProfile() {
    static QWebEngineProfile* profile = [] {
        ChooseEngineFlags(); // the engine starts with its first profile
        auto* p = new QWebEngineProfile(QStringLiteral("Varnel"), QCoreApplication::instance());
        PrepareProfile(p);
        LimitPageReach(p->settings());
        p->installUrlSchemeHandler(ClientScheme, new ClientSchemeHandler(p));
        p->scripts()->insert(DocumentScript(QStringLiteral("varnel-navigation"),
                                            QWebEngineScript::ApplicationWorld, true,
                                            ReporterScript()));
        // What the pages download lands in the user's download folder, and the user is told.
        KeepDownloads(p, UserDownloadFolder, ShowDownloadNotice);
        p->setNotificationPresenter([](std::unique_ptr<QWebEngineNotification> notification) {
            if (showNotification)
                showNotification(NotificationTitle(*notification), notification->message());
            notification->show(); // the page hears that it was
        });
        sharedProfile = p;
        return p;
    }();
    return profile;
}

void EndSharedProfile() {
    delete sharedProfile.data();
}

void ClearSharedHttpCache() {
    constexpr int longestMs = 5000; // with the launcher's wait cursor up
    ClearHttpCache(SharedProfile(), longestMs);
    // What the player allowed the sites, or refused them, goes with what they left behind,
    // from the engine's memory as from the file.
    SitePermissions(PermissionsFileOf(SharedProfile())).Forget();
    ForgetGrants(SharedProfile());
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent, WindowOpener openWindow,
                                   std::shared_ptr<ChannelSites> sites)
    : QWidget(parent), m_openWindow(std::move(openWindow)), m_sites(std::move(sites)) {
    if (m_sites)
        notifyingSites = m_sites;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &WebEngineBrowser::LoadFailedPage);
    m_returnMemory.setSingleShot(true);
    connect(&m_returnMemory, &QTimer::timeout, this, ReturnFreedMemory);
    m_paintSettles.setSingleShot(true);
    connect(&m_paintSettles, &QTimer::timeout, this, [this] { m_firstPaint.Settled(); });
}

QWebEngineView* WebEngineBrowser::View() {
    Page();
    ShowPageInView();
    return m_view;
}

// The engine's view and page come with the first thing asked of them: a browser that no page
// has been shown in yet costs neither start-up time nor memory.
BrowserPage* WebEngineBrowser::Page() {
    if (m_page)
        return m_page;
    QWebEngineProfile* profile = SharedProfile(); // before any view: the engine starts with it
    // The dialogs are over the browser, whose view may be made anew.
    m_dialogs = std::make_unique<PageDialogs>(this, m_health);
    m_dialogs->SetOnShow([this] { m_firstPaint.Abandoned(); }); // seen, never covered
    m_dialogs->SetOnFrontChanged([this](bool hadFocus) { KeyboardToFront(hadFocus); });
    const auto ownSite = [sites = m_sites](const QUrl& url) { return sites && sites->Admits(url); };
    m_page = new BrowserPage(
        profile, this, [this](QChar kind, const QString& url) { OnPageReport(kind, url); },
        [this](const QUrl& url, bool isMainFrame) { return AcceptNavigation(url, isMainFrame); },
        m_openWindow, m_dialogs.get(), ownSite);
    ShowPageInView();
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Every navigation to another program's address reaches AcceptNavigation, which decides
    // (the engine asks the page only where its policy lets the address through, and opens it
    // itself where the page accepts).
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // Windows open from a user's gesture only, as browsers block popups.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, !m_autoplay);
    connect(m_page, &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) {
                // Leaving is always let through; entering only where the window takes it.
                if (request.toggleOn() && !RaiseFullScreen(true)) {
                    request.reject();
                    return;
                }
                request.accept();
                if (!request.toggleOn())
                    RaiseFullScreen(false);
            });
    // The mouse may be locked where the window allows it (the engine asks for a user's gesture
    // first); notifications, location, camera and microphone are the player's to grant to the
    // client's own sites, and refused to any other.
    AnswerSiteRequests(m_page, m_dialogs.get(), ownSite, [this] { return m_pointerLock; });
    if (m_pageChannel)
        PageChannelHost::Install(m_page, std::move(m_pageChannel), m_sites, m_longestMessage);
    m_hangWatch = new HangWatch(m_page, m_health, this);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] { m_commitAhead = false; });
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                OnRendererEnded(status);
            });
    return m_page;
}

void WebEngineBrowser::ShowPageInView() {
    if (m_view)
        return;
    m_view = new QWebEngineView(this);
    layout()->addWidget(m_view);
    m_view->lower(); // under a notice or a dialog of the page
    m_view->setPage(m_page);
    KeyboardToFront(false);
}

// The keyboard's stop in the browser is the dialog or question that waits over the page, else
// the page; where the focus was in one that went, it goes on to the next.
void WebEngineBrowser::KeyboardToFront(bool hadFocus) {
    QWidget* front = m_dialogs ? m_dialogs->Front() : nullptr;
    QWidget* stop = front ? front : m_view;
    setFocusProxy(stop);
    const QWidget* focus = window()->focusWidget();
    const bool inside = focus && (focus == this || isAncestorOf(focus));
    if (stop && (hadFocus || (front && inside)))
        stop->setFocus(Qt::OtherFocusReason);
}

// The view and its page go first, while the browser is whole: the page answers the scripts
// still waiting for its renderer as it goes.
WebEngineBrowser::~WebEngineBrowser() {
    delete m_view;
    delete m_page;
}

void WebEngineBrowser::Navigate(const std::u16string& url) {
    const QString text = ToQString(url);
    // Asked by the client too, the engine's internal pages stay out: some (a page's source)
    // reach the engine's navigation under another address.
    if (const QUrl asked(text, QUrl::StrictMode);
        asked.isValid() && !asked.scheme().isEmpty() && !MayShowAtTop(asked)) {
        RefusedAtTop(asked);
        return;
    }
    // The client takes the page elsewhere: a dialog of the page goes with it, and the page
    // is not asked whether it may be left.
    Page();
    m_dialogs->End();
    m_dialogs->SetLeaving(true);
    if (m_blankInFlight && text != QLatin1String(BlankPage)) {
        // After the blank page; or at once, where the renderer that is to show it hangs.
        m_queued = text;
        m_hasQueued = true;
        m_hangWatch->Watch([this, text] {
            m_hasQueued = false;
            Start(text);
        });
        return;
    }
    Start(text);
    if (!IsClientAddress(text))
        m_hangWatch->Watch([this, text] { Start(text); });
}

void WebEngineBrowser::Start(const QString& text) {
    m_failedText.clear();
    if (m_hangWatch)
        m_hangWatch->Supersede();
    HideNotice();
    m_requester.clear(); // the client asks
    if (text == QLatin1String(BlankPage))
        ClosePopups(); // the page they belonged to is gone
    m_releasePending = text == QLatin1String(BlankPage) && m_releasePending;
    if (m_page && m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
        ShowPageInView();
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    }
    m_requestedText = text;
    m_blankInFlight = text == QLatin1String(BlankPage);
    const QUrl url(text, QUrl::StrictMode);
    if (IsClientAddress(text)) {
        // One that the client asks for itself (a "jumpto" while the launcher starts) completes
        // here and now, and nothing the engine or the page is still doing can drop it.
        Page()->triggerAction(QWebEnginePage::Stop);
        CompleteClientAddress(text);
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                if (m_completedText == text && m_requestedText == text) // nothing came first
                    RaiseCompleted();
            },
            Qt::QueuedConnection);
    } else if (url.isValid() && !url.scheme().isEmpty()) {
        Page()->load(url);
    } else if (text.contains(QLatin1Char(':')) && !text.startsWith(QLatin1Char(':'))) {
        // An address with a scheme that QUrl cannot hold (a load-game address): let the current
        // document go there, which the engine parses on its own.
        Page()->runJavaScript(QStringLiteral("location.href = %1;").arg(JsStringLiteral(text)),
                              QWebEngineScript::ApplicationWorld);
    } else {
        Page()->load(QUrl::fromUserInput(text));
    }
}

void WebEngineBrowser::Stop() {
    EndDialog();
    m_hasQueued = false;
    m_blankInFlight = false;
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::Refresh() {
    if (!m_page)
        return;
    if (LoadFailedPage())
        return; // the page that could not be loaded, not the engine's word about it
    HideNotice();
    m_dialogs->End();
    m_dialogs->SetLeaving(false); // a page reloaded by the player may ask to stay
    // A dialog of one of its windows would hold the whole engine, the reload too, until it is
    // answered.
    for (PopupWindow* popup : findChildren<PopupWindow*>(Qt::FindDirectChildrenOnly))
        popup->EndDialogs();
    ReloadPage();
    m_hangWatch->Watch([this] { ReloadPage(); });
}

void WebEngineBrowser::ReloadPage() {
    m_page->triggerAction(QWebEnginePage::Reload);
}

// The client's own scheme answers every address with an empty page: such an address is
// complete as soon as it is asked for, before the engine has committed anything.
void WebEngineBrowser::CompleteClientAddress(const QString& text) {
    m_completedEarly = true;
    m_navigationRaised = true;
    m_completedText = text;
}

void WebEngineBrowser::RaiseCompleted() {
    RaiseNavigateComplete2(m_completedText.toStdU16String(), TopLevelSource(m_completedText));
    RaiseDocumentComplete();
}

void WebEngineBrowser::OnRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status) {
    EndDialog();
    m_firstPaint.Abandoned(); // whatever comes next starts a load of its own
    if (m_hangWatch->RendererEnded())
        return; // ended for hanging: what the player asked for is done again
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    text::Log(u"page: the renderer ended abnormally (status " +
              QString::number(status).toStdU16String() + u")");
    // A page left blank by a renderer that died is loaded again, unless it keeps dying.
    if (m_health.RendererDied(PageHealth::Clock::now()) == PageHealth::AfterDeath::ShowNotice) {
        ShowNotice(QStringLiteral("此页面已停止运行。"));
        return;
    }
    QMetaObject::invokeMethod(this, &WebEngineBrowser::ReloadPage, Qt::QueuedConnection);
}

void WebEngineBrowser::EndDialog() {
    if (m_dialogs)
        m_dialogs->End();
}

bool WebEngineBrowser::ShowsDialog() const {
    return m_dialogs && m_dialogs->Shown();
}

void WebEngineBrowser::ShowNotice(const QString& text) {
    if (!m_notice)
        m_notice = new PageNotice(this, [this] { Refresh(); });
    m_notice->Show(text);
    m_firstPaint.Abandoned();
    text::Log(u"page: notice \u201C" + text.toStdU16String() + u"\u201D");
}

void WebEngineBrowser::HideNotice() {
    if (m_notice)
        m_notice->Hide();
    m_retry.stop();
}

std::u16string WebEngineBrowser::LocationURL() const {
    // An address raised as complete before the engine committed it is the current one; so is a
    // document that reported its commit before the engine's own address followed it (newer
    // engines tell the page's script first), until the engine's address moves on.
    const QString address =
        m_page && !m_completedEarly && !m_commitAhead ? AddressText(m_page->url()) : QString();
    return (address.isEmpty() ? m_completedText : address).toStdU16String();
}

void WebEngineBrowser::ExecScript(const std::u16string& script) {
    Page()->runJavaScript(ToQString(script), QWebEngineScript::MainWorld);
}

void WebEngineBrowser::ClearBodyBorderWidth() {
    Page()->runJavaScript(QStringLiteral("if (document.body && document.body.style) "
                                         "document.body.style.borderWidth = '';"),
                          QWebEngineScript::ApplicationWorld);
}

void WebEngineBrowser::ReadTitle(std::function<void(std::optional<std::u16string>)> done) {
    Page()->runJavaScript(
        QStringLiteral("document instanceof HTMLDocument ? document.title : null"),
        QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant& title) {
            if (title.typeId() == QMetaType::QString)
                done(title.toString().toStdU16String());
            else
                done(std::nullopt);
        });
}

void WebEngineBrowser::Release(std::function<void()> released) {
    if (!m_page) { // nothing drawn, nothing held
        if (released)
            QTimer::singleShot(0, this, std::move(released));
        return;
    }
    m_released = std::move(released);
    m_releasePending = true;
    if (!m_loading) // else once the load in progress has ended
        DiscardSoon();
}

// A moment after the page's last load ended, so that answers already on their way from its
// renderer (a script's result) still arrive.
void WebEngineBrowser::DiscardSoon() {
    QTimer::singleShot(DiscardDelayMs, this, &WebEngineBrowser::Discard);
}

void WebEngineBrowser::Discard() {
    // Only a page that is not on the screen may go; the engine keeps its address.
    const auto released = std::exchange(m_released, {});
    if (!std::exchange(m_releasePending, false) || m_page->isVisible() ||
        m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        return;
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    // The view goes too, and with it all that it drew with: its own scene and the buffers that
    // it had of the window. The page is kept, and shown in a view made anew when it next loads.
    setFocusProxy(nullptr);
    delete std::exchange(m_view, nullptr);
    if (released)
        released();
    ReturnFreedMemoryIn(ReturnMemoryDelayMs);
}

// The latest time asked for holds: what was to be freed by then is.
void WebEngineBrowser::ReturnFreedMemoryIn(int ms) {
    if (!m_returnMemory.isActive() || m_returnMemory.remainingTime() < ms)
        m_returnMemory.start(ms);
}

void WebEngineBrowser::AllowAutoplay() {
    m_autoplay = true;
    if (m_page)
        m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

void WebEngineBrowser::AllowPointerLock() {
    m_pointerLock = true;
}

void WebEngineBrowser::ClosePopups() {
    for (PopupWindow* popup : findChildren<PopupWindow*>(Qt::FindDirectChildrenOnly))
        popup->close();
}

void WebEngineBrowser::ExitFullScreen() {
    if (m_page)
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
}

// The scheme only: the address may carry the player's tokens, or name their files.
void WebEngineBrowser::RefusedAtTop(const QUrl& url) {
    text::Log(u"page: refused to show a " + url.scheme().left(20).toStdU16String() +
              u": address at the top of a window");
}

void WebEngineBrowser::OpenExternal(const QUrl& url, ExternalUse use, const QString& address,
                                    bool isMainFrame) {
    // The scheme alone in the log: the address may carry the player's tokens.
    const std::u16string scheme = url.scheme().toLower().left(20).toStdU16String();
    // Who asked: the document whose navigation it is, as it reported it; nobody named, nothing
    // is opened.
    const QString requester = isMainFrame ? (address == m_requestedText ? m_requester : QString())
                                          : TakeFrameRequester(address);
    const QUrl site(requester);
    if (use == ExternalUse::Refuse || !m_openWindow) {
        text::Log(u"page: refused a " + scheme + u": address, which no page may open");
        return;
    }
    if (ChannelSites::OriginOf(site).isEmpty()) {
        text::Log(u"page: refused to open " + scheme + u": for a document that cannot be named");
        return;
    }
    if (!m_health.TakePress(PageHealth::Clock::now())) {
        text::Log(u"page: refused to open " + scheme + u": with no press of the player's");
        return;
    }
    m_dialogs->AskExternalProgram(site, url, [opener = m_openWindow, url](bool allowed) {
        if (allowed)
            opener(url);
    });
}

bool WebEngineBrowser::AcceptNavigation(const QUrl& url, bool isMainFrame) {
    const QString address = AddressText(url);
    const ExternalUse use = ExternalUseOf(url);
    if (isMainFrame && !address.isEmpty() && !MayShowAtTop(url) && use != ExternalUse::Ask) {
        RefusedAtTop(url);
        return false;
    }
    // Another program's address, from the page or a frame: the engine hands none out itself.
    if (use != ExternalUse::None) {
        OpenExternal(url, use, address, isMainFrame);
        return false;
    }
    if (address.isEmpty() || !RaiseBeforeNavigate2(address.toStdU16String()))
        return true;
    // A top-level load that a handler took over before it was fetched reaches no other handler
    // when it ends.
    if (isMainFrame)
        m_cancelledText = address;
    return false;
}

void WebEngineBrowser::SetPageChannel(PageChannel channel, std::size_t longestMessage) {
    if (m_page) {
        PageChannelHost::Install(m_page, std::move(channel), m_sites, longestMessage);
    } else {
        m_pageChannel = std::move(channel);
        m_longestMessage = longestMessage;
    }
}

void WebEngineBrowser::HandChannelToGame(const std::u16string& address,
                                         const std::u16string& voucher) {
    if (m_sites)
        m_sites->HandOff(ToQString(address), ToQString(voucher));
}

NavigationSource WebEngineBrowser::TopLevelSource(const QString& url) const {
    // Only the very address that a document asked for: a redirect's or another site's
    // navigation is nobody's that the client can name.
    return {true, url == m_requestedText ? m_requester.toStdU16String() : std::u16string()};
}

QString WebEngineBrowser::TakeFrameRequester(const QString& url) {
    const auto asked = std::find_if(m_frameRequests.begin(), m_frameRequests.end(),
                                    [&url](const FrameRequest& r) { return r.address == url; });
    if (asked == m_frameRequests.end())
        return {};
    const QString requester = asked->requester;
    m_frameRequests.erase(asked);
    return requester;
}

void WebEngineBrowser::OnPageReport(QChar kind, const QString& report) {
    qCDebug(pageLog) << "report" << kind << report << "engine at"
                     << (m_page ? m_page->url() : QUrl());
    m_hangWatch->Answered(); // a renderer that reports is alive
    if (kind == QLatin1Char('N')) {
        const qsizetype blank = report.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return;
        m_requester = report.left(blank);
        m_requestedText = report.mid(blank + 1);
        return;
    }
    const QString& url = report;
    if (kind == QLatin1Char('P')) {
        m_firstPaint.Painted();
    } else if (kind == QLatin1Char('Q')) {
        m_firstPaint.FramePainted();
    } else if (kind == QLatin1Char('C')) {
        m_firstPaint.Committed(url);
        m_dialogs->DocumentChanged(); // the document before is gone, and its questions with it
        m_frameRequests.clear();      // and its frames
        // Every document the top level commits is a navigation, several in one load when a page
        // moves on while it loads. A "client:" address was raised as it started; the engine's own
        // error pages are not the address that failed, which the load's end gives.
        if (m_completedEarly || url.startsWith(QLatin1String("chrome-error:")))
            return;
        m_navigationRaised = true;
        m_completedText = url;
        m_commitAhead = AddressText(m_page->url()) != url;
        m_dialogs->SetLeaving(false);
        m_health.PageLoaded();
        RaiseNavigateComplete2(url.toStdU16String(), TopLevelSource(url));
    } else if (kind == QLatin1Char('M')) {
        const qsizetype blank = report.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return;
        m_frameRequests.push_back({report.mid(blank + 1), report.left(blank)});
        if (m_frameRequests.size() > MaxFrameRequests)
            m_frameRequests.pop_front();
    } else if (kind == QLatin1Char('F')) {
        // Who asked for an address of the client's own scheme, which a launcher's page may hand
        // over from a frame of the client's sites only.
        RaiseNavigateComplete2(
            url.toStdU16String(),
            {false, IsClientAddress(url) ? TakeFrameRequester(url).toStdU16String() : u""});
        RaiseDocumentComplete();
    }
}

void WebEngineBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    const QString address = AddressText(info.url());
    qCDebug(pageLog) << "load" << info.status() << info.url() << info.isErrorPage();
    m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_hangWatch->Answered(); // a document loaded whole: its renderer is alive
        m_health.LoadSucceeded();
    }
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        OnLoadFailed(info);
    if (m_loading)
        m_firstPaint.LoadStarted(address.isEmpty() ? m_requestedText : address);
    else
        m_firstPaint.LoadEnded(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    if (m_firstPaint.Settling())
        m_paintSettles.start(FirstPaint::SettleTime);
    else
        m_paintSettles.stop();
    // A load frees megabytes as it ends (the parser's, the network's buffers, what the page
    // before it held), scattered over the heap among what stays: the C library would keep them.
    if (!m_loading)
        ReturnFreedMemoryIn(LoadedReturnMemoryDelayMs);
    if (!m_loading && m_releasePending)
        DiscardSoon();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_navigationRaised = false;
        // The client's own scheme always answers at once with an empty page: such an address
        // is complete as soon as it starts loading, some tens of milliseconds sooner.
        if (address.isEmpty() && m_requestedText.startsWith(QLatin1String(ClientPrefix))) {
            CompleteClientAddress(m_requestedText);
            RaiseCompleted();
        }
        return;
    }
    if (std::exchange(m_completedEarly, false) && address.isEmpty())
        return; // raised when it started
    const bool blankEnded = m_blankInFlight && info.url() == QUrl(QLatin1String(BlankPage));
    if (blankEnded)
        m_blankInFlight = false;
    const bool cancelledHere = !address.isEmpty() && address == m_cancelledText;
    if (cancelledHere)
        m_cancelledText.clear();
    // A load that ended before its document committed (failed, stopped) still reaches the
    // handlers with its address, except one that a handler cancelled itself.
    if (!std::exchange(m_navigationRaised, true) && !cancelledHere) {
        m_completedText = address.isEmpty() ? m_requestedText : address;
        m_commitAhead = false; // the engine's own address
        RaiseNavigateComplete2(m_completedText.toStdU16String(), TopLevelSource(m_completedText));
    }
    if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus && !cancelledHere)
        RaiseDocumentComplete();
    if (blankEnded && std::exchange(m_hasQueued, false))
        Start(m_queued);
}

// A page of the client's own sites that its server did not give (refused, timed out, an HTTP
// error with no page of the server's): the player is told so in the program's words instead of the
// engine's, and it is tried again after a pause that grows while the site stays down, so that a
// client started before the network is up shows the page once it is.
bool WebEngineBrowser::LoadFailedPage() {
    if (m_failedText.isEmpty())
        return false;
    Start(std::exchange(m_failedText, QString()));
    return true;
}

void WebEngineBrowser::OnLoadFailed(const QWebEngineLoadingInfo& info) {
    using Domain = QWebEngineLoadingInfo::ErrorDomain;
    const Domain domain = info.errorDomain();
    // A server that answers an HTTP error with a page of its own (its maintenance notice) has
    // said what it means, and its page is shown; one that gives nothing gets the engine's error
    // page, and the program's notice instead.
    const bool siteDown = domain == Domain::ConnectionErrorDomain ||
                          domain == Domain::DnsErrorDomain || domain == Domain::HttpErrorDomain ||
                          (domain == Domain::HttpStatusCodeDomain && info.isErrorPage());
    const QString address = AddressText(info.url());
    if (!siteDown || address.isEmpty() || !m_sites || !m_sites->Admits(info.url()))
        return;
    qCDebug(pageLog) << "site down:" << info.errorCode() << info.errorString();
    m_failedText = address;
    ShowNotice(QStringLiteral("无法连接到游戏服务器，稍后将自动重试。"));
    const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(m_health.LoadFailed());
    if (isVisible()) // else once it shows
        m_retry.start(pause);
}

// A page that nobody sees is not tried again: a hidden window asks nothing of a site that is
// down, and shows the page as soon as it is seen again and the site is back.
void WebEngineBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_retry.stop();
}

void WebEngineBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_failedText.isEmpty() && !m_retry.isActive())
        m_retry.start(0);
}

} // namespace browser
