#pragma once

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

// What the windows need of their embedded browser. Addresses travel as text, never as parsed
// URLs: a load-game address such as "client://loadgame|http://..." must reach the navigation
// handlers exactly as the page wrote it.
class WebBrowser {
public:
    using NavigateCompleteHandler = std::function<void(const std::u16string& url)>;
    using DocumentCompleteHandler = std::function<void()>;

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
    // message with varnelBridge.send and gets the answer back. Sub-frames and pages shown
    // anywhere else get nothing.
    virtual void SetPageChannel(PageChannel channel) = 0;

    // Fired for every completed navigation, frames included, with the address that completed.
    void SetOnNavigateComplete2(NavigateCompleteHandler handler) {
        m_onNavigateComplete2 = std::move(handler);
    }
    // Fired for every completed document, frames included.
    void SetOnDocumentComplete(DocumentCompleteHandler handler) {
        m_onDocumentComplete = std::move(handler);
    }

protected:
    void RaiseNavigateComplete2(const std::u16string& url) {
        if (m_onNavigateComplete2)
            m_onNavigateComplete2(url);
    }
    void RaiseDocumentComplete() {
        if (m_onDocumentComplete)
            m_onDocumentComplete();
    }

private:
    NavigateCompleteHandler m_onNavigateComplete2;
    DocumentCompleteHandler m_onDocumentComplete;
};

// Makes the browser of a window; the window owns what it gets. Tests hand the windows a factory
// of fakes.
using BrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

} // namespace browser
