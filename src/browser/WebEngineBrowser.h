#pragma once

#include "FirstPaint.h"
#include "PageHealth.h"
#include "PageReach.h"
#include "PopupWindow.h"
#include "WebBrowser.h"

#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace browser {

class BrowserPage;
class ChannelSites;
class HangWatch;
class PageDialogs;
class PageNotice;

// The engine the program runs on, as a player reports it: the Chromium it is built from and the
// Chromium release whose security fixes it has.
std::string EngineVersion();

// Readies the engine; must run before the application object exists. Registers the "client:"
// scheme and lets the engine share its OpenGL contexts. When the engine runs without the GPU
// (`--disable-gpu` among its flags or the program's arguments) its pages are composited in
// software anyway, and the views show them in software too rather than through a software
// OpenGL: no OpenGL context and no window-sized buffers for it, in any window that has a browser.
// An explicit QT_QUICK_BACKEND or QSG_RHI_BACKEND is left to decide.
void PrepareEngine(int argc, char** argv);

// True when the engine was told to run without the GPU, by its flags or by the arguments.
bool EngineGpuDisabled(const QString& engineFlags, const QStringList& arguments);

// True when the engine runs its pages in the program's own process (`--single-process` among
// its flags or the program's arguments): the program can end none of them.
bool EngineInProgramProcess();

// The engine's flags, for QTWEBENGINE_CHROMIUM_FLAGS, on a system whose OpenGL is `renderer` (its
// GL_RENDERER; empty without OpenGL): those of the variable (`engineFlags`), then the program's
// arguments meant for the engine (the engine drops them once the variable is set), then the
// program's own. The engine keeps WebGL away from software OpenGL (Mesa's llvmpipe and its kin) by
// its GPU blocklist, though that OpenGL draws it correctly: there the blocklist is ignored, and
// only there, so that what it keeps from faulty drivers stays kept.
QString EngineFlagsFor(const QString& engineFlags, const QStringList& arguments,
                       const QString& renderer);

// Sets the engine's flags as EngineFlagsFor says, the system's OpenGL asked only where the engine
// runs with the GPU. Runs once, after the application object and before the engine's first page:
// the profile and the benchmarks' bare views ask for it.
void ChooseEngineFlags();

// The one persistent profile that both windows share, so cookies and cache survive a restart.
// Created on first use; needs the application object.
QWebEngineProfile* SharedProfile();

// Lets that profile go, the engine writing what it keeps (cookies, local storage) to disk; no page
// may be left. Once, at the program's end; nothing when it was never made.
void EndSharedProfile();

// Where the notifications go that a page the player allowed sends: `show` gets each one's title
// and text. Until it is set, and where it shows nothing, they are not seen.
void ShowPageNotificationsWith(std::function<void(const QString& title, const QString& text)> show);

// Empties that profile's HTTP cache, the cookies kept; returns once the engine says it is empty,
// where it says so, and at most a few seconds later.
void ClearSharedHttpCache();

// The embedded browser on Qt WebEngine.
class WebEngineBrowser : public QWidget, public WebBrowser {
    Q_OBJECT
public:
    // Pages that open a window of their own have it opened by `openWindow` instead: in the
    // user's default web browser. The page's channel serves the documents of `sites`, which
    // every browser of the program shares; without them, none.
    using WindowOpener = browser::WindowOpener;
    explicit WebEngineBrowser(QWidget* parent = nullptr, WindowOpener openWindow = {},
                              std::shared_ptr<ChannelSites> sites = {});
    ~WebEngineBrowser() override;

    QWidget* Widget() override { return this; }
    void Navigate(const std::u16string& url) override;
    void Stop() override;
    void Refresh() override;
    std::u16string LocationURL() const override;
    void ExecScript(const std::u16string& script) override;
    void ClearBodyBorderWidth() override;
    void ReadTitle(std::function<void(std::optional<std::u16string>)> done) override;
    void SetPageChannel(PageChannel channel, std::size_t longestMessage) override;
    void HandChannelToGame(const std::u16string& address, const std::u16string& voucher) override;
    void Release(std::function<void()> released) override;
    void AllowAutoplay() override;
    void ExitFullScreen() override;
    void AllowPointerLock() override;
    bool ShowsDialog() const override;

    QWebEngineView* View();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    BrowserPage* Page();
    // Shows the page in the browser's view, made where there is none.
    void ShowPageInView();
    void Start(const QString& url);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnPageReport(QChar kind, const QString& url);
    void ReloadPage();
    // Marks `text`, an address of the client's own scheme, as the completed top-level one.
    void CompleteClientAddress(const QString& text);
    // Raises the completed top-level navigation and its document to the handlers.
    void RaiseCompleted();
    // The source of a top-level navigation to `url` that completed.
    NavigationSource TopLevelSource(const QString& url) const;
    // The frame's document that reported asking for `url`, taken from those kept; empty where
    // none did.
    QString TakeFrameRequester(const QString& url);
    // A navigation of the page or of a frame to `url`, another program's address: refused
    // where it is dangerous, where nobody can be named or the player did not press on the page,
    // else asked over the page; allowed, it goes to the desktop's opener.
    void OpenExternal(const QUrl& url, ExternalUse use, const QString& address, bool isMainFrame);
    bool AcceptNavigation(const QUrl& url, bool isMainFrame);
    static void RefusedAtTop(const QUrl& url);
    void DiscardSoon();
    // Gives the memory that the process has freed back to the system `ms` from now.
    void ReturnFreedMemoryIn(int ms);
    void Discard();
    void ClosePopups();
    void OnRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status);
    // The program's notice over the page, with a button that loads it again; and none.
    void ShowNotice(const QString& text);
    void HideNotice();
    void OnLoadFailed(const QWebEngineLoadingInfo& info);
    // Loads again the page that could not be loaded, where there is one.
    bool LoadFailedPage();
    // Declines the dialog that is up, as the page goes.
    void EndDialog();
    void KeyboardToFront(bool hadFocus);

    WindowOpener m_openWindow;
    std::shared_ptr<ChannelSites> m_sites;
    PageChannel m_pageChannel; // installed with the page
    std::size_t m_longestMessage = 0;
    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    // Addresses that a QUrl cannot hold are carried as text: the latest one that the client or
    // the page asked the top-level document to go to, and the one that last completed.
    QString m_requestedText;
    QString m_completedText;
    // The page reported the commit of m_completedText before the engine's address followed it.
    bool m_commitAhead = false;
    // The document that asked for m_requestedText; empty when the client did.
    QString m_requester;
    // Frames' documents that asked for an address of the client's own scheme or of another
    // program's, the latest last, until TakeFrameRequester takes them.
    struct FrameRequest {
        QString address;
        QString requester;
    };
    static constexpr std::size_t MaxFrameRequests = 8;
    std::deque<FrameRequest> m_frameRequests;
    // A blank page is let complete before any navigation that follows it: the first blank page
    // receives the loading placeholder.
    bool m_blankInFlight = false;
    QString m_queued;
    bool m_hasQueued = false;
    // A "client:" address raised as complete when it started to load.
    bool m_completedEarly = false;
    // The current top-level load has been raised as a completed navigation.
    bool m_navigationRaised = false;
    // The address whose navigation the before-navigate handler cancelled last.
    QString m_cancelledText;
    bool m_autoplay = false;
    bool m_pointerLock = false;
    // The top-level document is loading; a release waits for the load's end.
    bool m_loading = false;
    bool m_releasePending = false;
    std::function<void()> m_released; // the release's caller, told when it has taken place
    PageHealth m_health;
    FirstPaint m_firstPaint{[this](bool drawn) { RaisePageDrawn(drawn); }};
    QTimer m_paintSettles; // a document loaded whole that has not painted is drawn after it
    HangWatch* m_hangWatch = nullptr; // with the page
    PageNotice* m_notice = nullptr;
    // A page of the client's own sites that could not be loaded, and when it is tried again.
    QString m_failedText;
    QTimer m_retry;
    QTimer m_returnMemory;                  // gives what the process freed back to the system
    std::unique_ptr<PageDialogs> m_dialogs; // with the page
};

} // namespace browser
