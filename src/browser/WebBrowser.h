#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace browser {

// What one message of the page's channel comes to: the bytes that a peer of the window's bridge
// server would receive, their text read in the code page, and whether the connection would close
// after them; or the error that would have ended the connection.
struct PageAnswer {
    std::string reply;
    std::u16string replyText;
    bool closed = false;
    std::optional<std::u16string> error;
};
// Answers one message (its bytes) of the page's channel, on the window's thread.
using PageChannel = std::function<PageAnswer(const std::string& message)>;

// Where a completed navigation happened, and who asked for it.
struct NavigationSource {
    bool topLevel = true; // the top-level document, else a frame
    // For a top-level navigation that the page itself asked for: the address of the document
    // that asked. For a frame's navigation to an address of the client's own scheme: the address
    // of the frame's document that asked for it. Empty where the client asked (Navigate), for a
    // frame's other navigations, and where nobody can tell (a redirect, a navigation another
    // site's frame started).
    std::u16string requester;
};

// What the windows need of their embedded browser. Addresses travel as text, never as parsed
// URLs: a load-game address such as "client://loadgame|http://..." must reach the navigation
// handlers exactly as the page wrote it.
class WebBrowser {
public:
    using NavigateCompleteHandler =
        std::function<void(const std::u16string& url, const NavigationSource& source)>;
    using DocumentCompleteHandler = std::function<void()>;
    // Answers true to cancel the navigation to `url` before anything of it is fetched.
    using BeforeNavigateHandler = std::function<bool(const std::u16string& url)>;
    // Answers whether the page may fill the screen (`on`), or is told that it left it.
    using FullScreenHandler = std::function<bool(bool on)>;
    // Told `false` when a top-level page starts to come and nothing of it is drawn yet (the
    // view still shows what was there before), `true` once it has painted or nothing more will
    // come of it (its load failed or stopped, its renderer ended).
    using PageDrawnHandler = std::function<void(bool drawn)>;

    virtual ~WebBrowser() = default;

    // The widget to place in the window.
    virtual QWidget* Widget() = 0;

    // Starts loading and returns at once; "about:blank" empties the view.
    virtual void Navigate(const std::u16string& url) = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    // The top-level address.
    virtual std::u16string LocationURL() const = 0;
    // Runs a script in the current top-level document; its result and errors are dropped.
    virtual void ExecScript(const std::u16string& script) = 0;
    // Empties the border width of the top-level document's body, where there is one.
    virtual void ClearBodyBorderWidth() = 0;
    // Hands over the top-level document's title, or nothing when it is not an HTML document.
    // The answer may come later, on the same thread.
    virtual void ReadTitle(std::function<void(std::optional<std::u16string>)> done) = 0;

    // Gives the top-level documents shown here a channel to `channel`: their script sends a
    // message with varnelBridge.send and gets the answer back. Only documents of the client's
    // own sites get it (see HandChannelToGame); sub-frames and pages shown anywhere else get
    // nothing. A message longer than `longestMessage` bytes is refused.
    virtual void SetPageChannel(PageChannel channel, std::size_t longestMessage) = 0;
    // A game was handed to the game window: its address's site has the page's channel, in every
    // window, in place of the game's site before it, when `voucher` (the address of the document
    // that handed it over) is of one of the client's own sites; else no game's site has it.
    virtual void HandChannelToGame(const std::u16string& address,
                                   const std::u16string& voucher) = 0;

    // While the window is hidden the page may drop what it holds in the engine (its renderer
    // process) and the browser what it draws with; the next navigation brings them back.
    // `released` runs once they are gone (not where a navigation came first): from then on
    // nothing of the browser draws into the window, which may let go its own surfaces too.
    virtual void Release(std::function<void()> released) = 0;
    // Lets the page play sound without a click first.
    virtual void AllowAutoplay() = 0;
    // Ends the page's full-screen mode, as Esc does in a browser.
    virtual void ExitFullScreen() = 0;
    // Lets the page lock the mouse to itself (pointer lock) after a user's gesture, as aiming
    // games do; refused otherwise. Esc gives it back, as in a browser.
    virtual void AllowPointerLock() = 0;
    // Whether a dialog of the page (an alert, a confirmation, a prompt) is up over it; it takes
    // its own Enter and Esc.
    virtual bool ShowsDialog() const = 0;

    // Fired before every navigation, frames and redirects included, with the address it is about
    // to fetch; the handler may cancel it.
    void SetOnBeforeNavigate2(BeforeNavigateHandler handler) {
        m_onBeforeNavigate2 = std::move(handler);
    }
    // Fired for every navigation, frames included, with its address and source: for the
    // top-level document
    // once the engine commits it (the response has started and the address is the new
    // document's), or when its load ends without a document (failed or stopped); for a frame
    // when its document is ready.
    void SetOnNavigateComplete2(NavigateCompleteHandler handler) {
        m_onNavigateComplete2 = std::move(handler);
    }
    // Asked when the page requests the full screen or leaves it; with no handler it is refused.
    void SetOnFullScreen(FullScreenHandler handler) { m_onFullScreen = std::move(handler); }
    // Fired for every completed document, frames included, when its load has ended.
    void SetOnDocumentComplete(DocumentCompleteHandler handler) {
        m_onDocumentComplete = std::move(handler);
    }
    void SetOnPageDrawn(PageDrawnHandler handler) { m_onPageDrawn = std::move(handler); }

protected:
    bool RaiseBeforeNavigate2(const std::u16string& url) {
        return m_onBeforeNavigate2 && m_onBeforeNavigate2(url);
    }
    bool RaiseFullScreen(bool on) { return m_onFullScreen && m_onFullScreen(on); }
    void RaiseNavigateComplete2(const std::u16string& url, const NavigationSource& source) {
        if (m_onNavigateComplete2)
            m_onNavigateComplete2(url, source);
    }
    void RaiseDocumentComplete() {
        if (m_onDocumentComplete)
            m_onDocumentComplete();
    }
    void RaisePageDrawn(bool drawn) {
        if (m_onPageDrawn)
            m_onPageDrawn(drawn);
    }

private:
    BeforeNavigateHandler m_onBeforeNavigate2;
    NavigateCompleteHandler m_onNavigateComplete2;
    DocumentCompleteHandler m_onDocumentComplete;
    FullScreenHandler m_onFullScreen;
    PageDrawnHandler m_onPageDrawn;
};

// Makes the browser of a window; the window owns what it gets. Tests hand the windows a factory
// of fakes.
using BrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

} // namespace browser
