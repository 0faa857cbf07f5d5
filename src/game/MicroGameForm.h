#pragma once

#include "Forms.h"
#include "WebBrowser.h"

// The game window: hosts the game page in a browser of its own.
class TForm2 : public GameForm {
    Q_OBJECT
public:
    explicit TForm2(browser::BrowserFactory makeBrowser, QWidget* parent = nullptr);

    void StartGame(std::int32_t channelId, const std::u16string& url) override;

    browser::WebBrowser* WebBrowser1() const { return m_browser; }
    bool GameStarted = false;

private:
    browser::WebBrowser* m_browser;
};
