#pragma once

#include "WebBrowser.h"

#include <QWidget>
#include <string>
#include <vector>

namespace browser {

// A scripted stand-in for the engine: it records what the window asks of it, and the test says
// when a navigation or document completes.
class FakeBrowser : public QWidget, public WebBrowser {
    Q_OBJECT
public:
    explicit FakeBrowser(QWidget* parent = nullptr) : QWidget(parent) {}

    QWidget* Widget() override { return this; }
    void Navigate(const std::u16string& url) override;
    void Stop() override;
    void Refresh() override { calls.push_back(u"refresh"); }
    std::u16string LocationURL() const override { return location; }
    void ExecScript(const std::u16string& script) override { scripts.push_back(script); }
    void ClearBodyBorderWidth() override { calls.push_back(u"clear-border"); }
    void ReadTitle(std::function<void(std::optional<std::u16string>)> done) override {
        done(title);
    }
    void SetPageChannel(PageChannel channel, std::size_t longest) override {
        pageChannel = std::move(channel);
        longestMessage = longest;
    }
    void HandChannelToGame(const std::u16string& address, const std::u16string& voucher) override {
        channelGameAddress = address;
        channelVoucher = voucher;
    }
    // Released a moment later, as the engine's browser is.
    void Release(std::function<void()> released) override;
    void AllowAutoplay() override { autoplay = true; }
    void ExitFullScreen() override { calls.push_back(u"exit-fullscreen"); }
    void AllowPointerLock() override { pointerLock = true; }
    bool ShowsDialog() const override { return dialogShown; }

    // The page starts a navigation to `url`: true when the window cancelled it.
    bool StartNavigation(const std::u16string& url) { return RaiseBeforeNavigate2(url); }
    // The page asks for the full screen or leaves it: whether the window let it.
    bool RequestFullScreen(bool on) { return RaiseFullScreen(on); }

    // The page starts to come (`false`), or has drawn (`true`).
    void DrawPage(bool drawn) { RaisePageDrawn(drawn); }
    // Completes a navigation: the location becomes `url` for a top-level one, then the window's
    // handlers run. `requester` is the document that asked for it (none: the client, or nobody
    // that can be named).
    void CompleteNavigation(const std::u16string& url, bool topLevel = true,
                            const std::u16string& requester = {});

    // One entry per call, in order: "navigate:<url>", "stop", "refresh", "clear-border",
    // "release", "exit-fullscreen".
    std::vector<std::u16string> calls;
    std::vector<std::u16string> scripts;
    std::u16string location;
    bool autoplay = false;
    bool pointerLock = false;
    bool dialogShown = false; // a dialog of the page is up
    // The top-level document's title; nothing for a document that is not HTML.
    std::optional<std::u16string> title = std::u16string();
    // The next so many navigations fail with an exception.
    int failingNavigations = 0;
    // What the window gave the page to talk to it through, and to which sites.
    PageChannel pageChannel;
    std::size_t longestMessage = 0;
    std::u16string channelGameAddress;
    std::u16string channelVoucher;
    // Called by each navigation that does not fail, as it is asked for.
    std::function<void()> onNavigate;
};

} // namespace browser
