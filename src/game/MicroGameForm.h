#pragma once

#include "BridgeServer.h"
#include "Forms.h"
#include "WebBrowser.h"

// The port that the game window's bridge server tries first; it keeps the port found.
extern std::uint16_t GameBridgePort;

// The game window: hosts the game page in a browser of its own.
class TForm2 : public GameForm {
    Q_OBJECT
public:
    explicit TForm2(browser::BrowserFactory makeBrowser, QWidget* parent = nullptr);

    void StartGame(std::int32_t channelId, const std::u16string& url) override;

    void StartBridgeServer();
    void StopBridgeServer();

    browser::WebBrowser* WebBrowser1() const { return m_browser; }
    const bridge::BridgeServer& IdTCPServer1() const { return m_server; }
    bool GameStarted = false;

private:
    browser::WebBrowser* m_browser;
    bridge::BridgeServer m_server;
};
