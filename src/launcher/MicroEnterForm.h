#pragma once

#include "BridgeServer.h"
#include "Forms.h"
#include "LauncherRules.h"
#include "LauncherSurface.h"
#include "ShortcutInstaller.h"
#include "WebBrowser.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TForm1;
}

// What the launcher is built with; tests aim it elsewhere.
struct LauncherSettings {
    std::int32_t channelId;
    launcher::Endpoints endpoints = launcher::DefaultEndpoints();
    browser::BrowserFactory makeBrowser;
    // Opens an address in the user's default web browser.
    std::function<void(const std::u16string& url)> openUrl;
    // Empties the browser engine's cache, cookies kept.
    std::function<void()> clearUrlCache;
    // The background and its colour-key region, prepared ahead; none: loaded when needed.
    std::shared_future<LauncherSurface> surface;
    // Where the desktop shortcut goes; none: no shortcut.
    std::shared_ptr<desktop::ShortcutShell> shortcutShell;
};

// The launcher's shared state, for the life of the process.
extern std::int32_t ChannelId;
extern bool FirstBlankPending;
// The port that the launcher's bridge server tries first; it keeps the port found.
extern std::uint16_t LauncherBridgePort;

// The launcher: the application's main window, showing the start page.
class TForm1 : public LauncherForm {
    Q_OBJECT
public:
    explicit TForm1(LauncherSettings settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation handler; start-up runs it once the window is built.
    void FormCreate();
    // The launcher's filter in the application's message slot.
    void AEMessage(const MessageRecord& msg, bool& handled);
    void LoadStartPage() override;
    void ExecScript(const std::u16string& script);
    void StartBridgeServer();
    void StopBridgeServer();
    // Makes sure the desktop has a shortcut to the program.
    void InstallShortcuts();

    browser::WebBrowser* WebBrowser1() const { return m_browser; }
    const bridge::BridgeServer& IdTCPServer0() const { return m_server; }
    QTimer Timer1;
    std::string ShortcutName;

    // The four link buttons under the browser, left to right: each opens its link (type 1 to
    // 4) in the user's default web browser.
    void GraphicButton0Click() { OpenLink(1); }
    void GraphicButton2Click() { OpenLink(2); }
    void GraphicButton3Click() { OpenLink(3); }
    void GraphicButton4Click() { OpenLink(4); }
    void GraphicButton1Click(); // the minimise button, top right
    void GraphicButton5Click(); // the close button, top right: ends the program
    void GraphicButton6Click(); // "clear cache", bottom right: asks, then empties the cache
    void Button1Click();        // the hidden debug row's button: goes to the address in Edit1
    void Timer1Timer();         // 60 s after start: the bridge server stops
    // The browser finished a navigation: a load-game or game-page address hands the game on.
    void WebBrowser1NavigateComplete2(const std::u16string& url,
                                      const browser::NavigationSource& source);
    // The browser is about to fetch an address: a game page is handed on before it is fetched,
    // so that the game window alone loads it. True cancels the launcher's own navigation.
    bool WebBrowser1BeforeNavigate2(const std::u16string& url);

signals:
    // Once, when the browser first completes a navigation other than its first blank page (the
    // start page, whichever of the two the engine completes first, or the blank again without
    // a channel): start-up leaves to this moment what the launcher's first page does not need.
    void Started();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Blanks and stops the browser, hides the launcher and starts `gameUrl` in the game window;
    // the game's site has the page's channel where `voucher`, the document that handed it over,
    // is of the client's own sites.
    void HandOff(const std::u16string& gameUrl, const std::u16string& voucher);
    // Whether `gameUrl` may go to the game window: web addresses only. Says so in the log where
    // not.
    bool MayHandOff(const std::u16string& gameUrl);
    // The debug row: the address box and its "GO" button.
    void ShowDebugRow(bool visible);
    void OpenLink(int type);
    // Shows the background picture and cuts the window to its colour key.
    void ApplyColourKey();

    std::unique_ptr<Ui::TForm1> ui;
    LauncherSettings m_settings;
    browser::WebBrowser* m_browser;
    launcher::CacheBuster m_random;
    bridge::BridgeServer m_server;
    bool m_started = false; // Started() sent
};
