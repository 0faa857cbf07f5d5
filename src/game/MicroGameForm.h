#pragma once

#include "BridgeServer.h"
#include "Forms.h"
#include "TrayIcon.h"
#include "WebBrowser.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <memory>
#include <mutex>
#include <optional>

namespace Ui {
class TForm2;
}
class FrameDragger;
class LoadingMark;

// What the game window is built with; tests hand in a fake browser and a work area of their own.
struct GameSettings {
    browser::BrowserFactory makeBrowser;
    // The primary monitor's work area, read once.
    QSize workArea;
    // What the desktop offers the tray icon.
    TrayHost tray = SystemTrayHost();
};

// The port that the game window's bridge server tries first; it keeps the port found.
extern std::uint16_t GameBridgePort;
// Ticks of the exit timer left before the close countdown window shows.
extern std::int32_t ExitTipTicks;

// The game window: the game page in a browser of its own under a drawn title bar, with two
// sizing modes and a tray icon.
class TForm2 : public GameForm {
    Q_OBJECT
public:
    explicit TForm2(GameSettings settings, QWidget* parent = nullptr);
    ~TForm2() override;

    void StartGame(std::int32_t channelId, const std::u16string& url) override;
    // The game window's filter in the application's message slot.
    void AEMessage(const MessageRecord& msg, bool& handled);
    // 0 normal, 1 maximised, 2 the other of the two; anything else only fits the browser.
    void ApplyWindowMode(int mode);
    // Hides the window to the tray; where the desktop has no tray, minimises it instead, so the
    // game keeps its taskbar entry and a way back.
    void HideToTray();
    void RestoreFromTray();
    // A notification of a page that the player allowed to send them: a balloon at the tray
    // icon, while the game runs; the page's balloon description stays as it was.
    void ShowPageNotification(const QString& title, const QString& text);
    // Whether the window is where the user sees it: shown, and not minimised in place of hiding.
    bool ShownToUser() const;
    // Reloads the game, unless the browser shows a blank page.
    void RefreshGame();
    void StartBridgeServer();
    void StopBridgeServer();

    browser::WebBrowser* WebBrowser1() const { return m_browser; }
    const bridge::BridgeServer& IdTCPServer1() const { return m_server; }
    TrayIcon TrayIcon1;
    QTimer Timer1;

    bool MaxMode = false;
    int WorkWidth = 0;
    int WorkHeight = 0;
    bool GameStarted = false;

    void FormResize(); // the window changed size: the panels and the browser follow
    // The browser finished a document: it shows, takes the focus and lends its title.
    void WebBrowser1DocumentComplete();
    // The title bar's buttons, right to left: close (asks, then ends the program), maximise
    // (toggles the sizing mode) and minimise; then the strip below them: "隐藏" (hide to the
    // tray), "刷新(F5)" (refresh the game) and "换服(F9)" (back to the launcher).
    void GraphicButton1Click();
    void GraphicButton2Click() { ApplyWindowMode(2); }
    void GraphicButton3Click() { showMinimized(); }
    void GraphicButton4Click() { HideToTray(); }
    void GraphicButton5Click() { m_browser->Refresh(); }
    void GraphicButton6Click();
    void TrayIcon1DblClick() { RestoreFromTray(); } // the tray icon double-clicked
    // The page asks to fill the screen, or has left it: the window goes full screen with the
    // page alone in it, and comes back to its mode and place after.
    bool WebBrowser1FullScreen(bool on);
    bool FullScreen() const { return m_fullScreen; }
    void Timer1Timer(); // a tick after the confirmed exit: the second shows the countdown window

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static QFont TitleFont(); // the family, size and weight the layout asks for
    void ChooseTitleFace();
    void AlignPanels();
    // The present mode's window: `rect` where the program places windows, its size where the
    // compositor does, the maximised state where the window system keeps the work area.
    void TakeModeGeometry(const QRect& rect);
    // The window system's maximised state for the whole-work-area mode; `workArea` is taken
    // where the window manager has no such state and the program places windows.
    void AskMaximised(const QRect& workArea);
    void ShowTip(const bridge::ShowTip& tip);
    // From any thread: the balloon shows on the window's thread, merged with those still waiting.
    void QueueTip(const bridge::ShowTip& tip);
    void ShowWaitingTip();

    std::unique_ptr<Ui::TForm2> ui;
    browser::WebBrowser* m_browser;
    FrameDragger* m_dragger;
    LoadingMark* m_loadingMark;
    // Before the server, whose connections hand balloons on until it has stopped.
    std::mutex m_tipMutex;
    std::optional<bridge::ShowTip> m_waitingTip; // guarded by m_tipMutex
    bridge::BridgeServer m_server;
    bool m_fullScreen = false;
    bool m_closingItself = false; // the confirmed exit closes the window, not the window manager
    bool m_titleFaceChosen = false;
    QRect m_beforeFullScreen; // the window's place in its mode, to come back to
};
