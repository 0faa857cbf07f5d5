#include "MicroGameForm.h"

#include "AnsiCodePage.h"
#include "ConfirmBox.h"
#include "DebugOutput.h"
#include "FrameDragger.h"
#include "GameFilter.h"
#include "GameRules.h"
#include "InputState.h"
#include "KeyboardWalk.h"
#include "LoadingMark.h"
#include "LogFile.h"
#include "Messages.h"
#include "WindowPlacement.h"
#include "WindowSystem.h"
#include "ui_MicroGameForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <utility>

std::uint16_t GameBridgePort = 10803;
std::int32_t ExitTipTicks = 2;

namespace {

constexpr int TitleHeight = 45;
constexpr int ButtonPanelWidth = 422;
constexpr int Frame = 2;

// The hide balloon's texts, held in code page 936: "游戏已经最小化" and
// "恢复请双击右下角游戏图标。".
constexpr char HiddenTitle936[] = "\xD3\xCE\xCF\xB7\xD2\xD1\xBE\xAD\xD7\xEE\xD0\xA1\xBB\xAF";
constexpr char HiddenText936[] = "\xBB\xD6\xB8\xB4\xC7\xEB\xCB\xAB\xBB\xF7\xD3\xD2\xCF\xC2\xBD\xC7"
                                 "\xD3\xCE\xCF\xB7\xCD\xBC\xB1\xEA\xA1\xA3";

QString FromCodePage(const char* bytes) {
    return QString::fromStdU16String(text::FromCodePage936(bytes));
}

} // namespace

TForm2::TForm2(GameSettings settings, QWidget* parent)
    : GameForm(parent, Qt::Window | Qt::FramelessWindowHint), TrayIcon1(std::move(settings.tray)),
      ui(new Ui::TForm2), m_server({.kind = bridge::ServerKind::Game,
                                    .onAction = [this](const bridge::WindowAction& action) {
                                        QueueTip(std::get<bridge::ShowTip>(action));
                                    }}) {
    ui->setupUi(this);
    TrayIcon1.SetHint(windowTitle()); // the application's title
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    ui->Label1->setFont(TitleFont()); // its face is looked up when the window first shows
    ui->Label1->setText(QString(7, QLatin1Char(' '))); // a layout file cannot hold blanks alone
    QPalette shadow = ui->Label1->palette();
    shadow.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Dark));
    ui->Label1->setPalette(shadow);

    m_browser = settings.makeBrowser(ui->Panel2);
    m_browser->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->Widget()->move(-2, -2);
    m_browser->SetPageChannel(
        [this](const std::string& message) {
            const bridge::Outcome o = m_server.Ask(message);
            return browser::PageAnswer{o.reply, text::FromAnsi(o.reply), o.close, o.error};
        },
        bridge::LongestMessage);
    m_browser->SetOnDocumentComplete([this] { WebBrowser1DocumentComplete(); });
    m_browser->SetOnFullScreen([this](bool on) { return WebBrowser1FullScreen(on); });
    // Until a page has drawn, the window says that it is on its way rather than show white.
    m_loadingMark = new LoadingMark(m_browser->Widget());
    m_browser->SetOnPageDrawn([this](bool drawn) { m_loadingMark->SetLoading(!drawn); });
    m_browser->AllowAutoplay();    // a game's music starts with the game, not at the first click
    m_browser->AllowPointerLock(); // aiming games capture the mouse

    // The title bar moves the window; the logo, the decoration and the panels take presses
    // without passing them on to the frame.
    for (QObject* o :
         std::initializer_list<QObject*>{ui->Image1, ui->Image2, ui->Label1, ui->Image3, ui->Image4,
                                         ui->Panel1, ui->Panel2, ui->Panel3})
        o->installEventFilter(this);
    CentreOnFirstShow(this);
    m_dragger = new FrameDragger(this, [this](frame::Point p, const frame::WindowRect& r) {
        return m_fullScreen ? std::nullopt : game::HitTest(p, r, MaxMode);
    });

    connect(ui->GraphicButton1, &TGraphicButton::OnClick, this, &TForm2::GraphicButton1Click);
    connect(ui->GraphicButton2, &TGraphicButton::OnClick, this, &TForm2::GraphicButton2Click);
    connect(ui->GraphicButton3, &TGraphicButton::OnClick, this, &TForm2::GraphicButton3Click);
    connect(ui->GraphicButton4, &TGraphicButton::OnClick, this, &TForm2::GraphicButton4Click);
    connect(ui->GraphicButton5, &TGraphicButton::OnClick, this, &TForm2::GraphicButton5Click);
    connect(ui->GraphicButton6, &TGraphicButton::OnClick, this, &TForm2::GraphicButton6Click);
    // F6 from the page to the title bar's buttons, left to right: back to the servers, refresh,
    // hide, minimise, the mode, the exit. Owned by the window.
    new KeyboardWalk(
        this, [this] { return m_browser->Widget(); },
        {ui->GraphicButton6, ui->GraphicButton5, ui->GraphicButton4, ui->GraphicButton3,
         ui->GraphicButton2, ui->GraphicButton1});
    connect(&TrayIcon1, &TrayIcon::OnDblClick, this, &TForm2::TrayIcon1DblClick);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    MaxMode = false;
    WorkWidth = settings.workArea.width();
    WorkHeight = settings.workArea.height();
    const game::Geometry normal = game::NormalGeometry(WorkWidth, WorkHeight);
    resize(normal.width, normal.height);
    AlignPanels();
    FormResize();
}

TForm2::~TForm2() = default;

QFont TForm2::TitleFont() {
    QFont title(QStringLiteral("Microsoft YaHei UI Light"));
    title.setPixelSize(17);
    title.setBold(true);
    return title;
}

// The light face exists in one weight, which Windows thickens to draw it bold. Where a substitute
// stands in for it, the title does the same with the substitute's plain face rather than take its
// bold one: the two look alike, and the plain face is loaded anyway for the Chinese of the other
// windows' texts, where a second Chinese face would cost some megabytes more. Looked up when the
// window first shows: matching the face through its stand-ins costs the start-up some
// milliseconds, which the launcher's first page need not wait for.
void TForm2::ChooseTitleFace() {
    QFont title = ui->Label1->font();
    title.setBold(false);
    const QFontInfo matched(title);
    if (!matched.exactMatch())
        title.setStyleName(matched.styleName());
    title.setBold(true);
    ui->Label1->setFont(title);
    ui->Label1->adjustSize();
}

void TForm2::showEvent(QShowEvent* event) {
    if (!std::exchange(m_titleFaceChosen, true))
        ChooseTitleFace();
    GameForm::showEvent(event);
}

void TForm2::AlignPanels() {
    if (m_fullScreen) {
        ui->Panel2->setGeometry(rect());
        return;
    }
    const int w = width() - 2 * Frame;
    ui->Panel1->setGeometry(Frame, Frame, w, TitleHeight);
    ui->Image1->setGeometry(0, 0, std::max(0, w - ButtonPanelWidth), TitleHeight);
    ui->Panel3->setGeometry(w - ButtonPanelWidth, 0, ButtonPanelWidth, TitleHeight);
    ui->Image2->setGeometry(0, 0, ButtonPanelWidth, TitleHeight);
    ui->Panel2->setGeometry(Frame, Frame + TitleHeight, w,
                            std::max(0, height() - 2 * Frame - TitleHeight));
}

// QT_LOGGING_RULES="varnel.window.debug=true" shows the sizes the game window is given, and in
// what state: where a compositor places the window, the size is what the program can know.
Q_LOGGING_CATEGORY(windowLog, "varnel.window", QtWarningMsg)

void TForm2::resizeEvent(QResizeEvent* event) {
    qCDebug(windowLog) << "game window" << size() << windowState();
    GameForm::resizeEvent(event);
    AlignPanels();
    FormResize();
}

void TForm2::FormResize() {
    // The browser overhangs the content panel: 2 pixels left and top, 4 right and bottom; on
    // the full screen it covers the panel exactly.
    QWidget* browser = m_browser->Widget();
    if (m_fullScreen) {
        browser->setGeometry(ui->Panel2->rect());
        return;
    }
    browser->setGeometry(-2, -2, ui->Panel2->width() + 6, ui->Panel2->height() + 6);
}

void TForm2::ApplyWindowMode(int mode) {
    const std::optional<game::Geometry> g = game::ApplyMode(mode, MaxMode, WorkWidth, WorkHeight);
    if (!g) {
        FormResize();
        return;
    }
    qCDebug(windowLog) << (MaxMode ? "whole work area" : "normal size") << "mode";
    TakeModeGeometry(QRect(g->left, g->top, g->width, g->height));
    FormResize();
}

void TForm2::TakeModeGeometry(const QRect& rect) {
    if (MaxMode && WindowsMaximisedBySystem()) {
        AskMaximised(rect);
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    if (WindowsPlacedByProgram())
        setGeometry(rect);
    else // a size, placed where the compositor places windows
        resize(rect.size());
}

void TForm2::AskMaximised(const QRect& workArea) {
    // The maximised state leaves the window system's panels alone.
    const Qt::WindowStates others = windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    setWindowState(others | Qt::WindowMaximized);
    // A window manager with no maximised state for floating windows (sway's) ignores the
    // request, and the window keeps its size; where the program places windows, it then takes
    // the work area it knows.
    if (WindowsPlacedByProgram())
        QTimer::singleShot(1000, this, [this, workArea, others, before = size()] {
            if (!MaxMode || m_fullScreen || size() != before)
                return;
            qCDebug(windowLog) << "not maximised by the window manager";
            setWindowState(others);
            setGeometry(workArea);
        });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    const bool titleBar = watched == ui->Image1 || watched == ui->Image2 || watched == ui->Label1;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (titleBar && !MaxMode && mouse->button() == Qt::LeftButton)
            m_dragger->ArmMove(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (titleBar && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ApplyWindowMode(2);
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

namespace {

// The filter's view of the window.
class GameFilterHost : public game::FilterHost {
public:
    explicit GameFilterHost(TForm2& form) : m_form(form) {}
    bool CtrlDown() const override { return input::CtrlDown(); }
    bool GameStarted() const override { return m_form.GameStarted; }
    bool WindowVisible() const override { return m_form.ShownToUser(); }
    void RefreshGame() override { m_form.RefreshGame(); }
    void HideToTray() override { m_form.HideToTray(); }
    void RestoreFromTray() override { m_form.RestoreFromTray(); }
    void DebugOutput(std::u16string_view line) override { text::DebugOutput(line); }

private:
    TForm2& m_form;
};

} // namespace

void TForm2::AEMessage(const MessageRecord& msg, bool& handled) {
    // As in a browser, Esc leaves the full screen (and the engine gives a locked mouse back with
    // it); a dialog of the page (an alert) keeps its own Esc.
    const auto* target = qobject_cast<const QWidget*>(msg.target);
    if (m_fullScreen && msg.message == msg::WM_KEYDOWN && msg.wParam == msg::VK_ESCAPE && target &&
        target->window() == this && !m_browser->ShowsDialog()) {
        m_browser->ExitFullScreen();
        handled = true;
        return;
    }
    GameFilterHost host(*this);
    game::FilterMessage(msg, handled, host);
}

void TForm2::StartGame(std::int32_t, const std::u16string& url) {
    Application->SetOnMessage(
        [this](const MessageRecord& msg, bool& handled) { AEMessage(msg, handled); });
    // The site only: the address may carry the player's tokens.
    const QUrl site = QUrl(QString::fromStdU16String(url))
                          .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                    QUrl::RemoveFragment);
    text::Log(u"game: starts on " + site.toString().toStdU16String());
    m_browser->Navigate(url);
    GameStarted = true;
    ApplyWindowMode(url.find(u"windowsize=max") != std::u16string::npos ? 1 : 0);
    TrayIcon1.SetVisible(true);
    StartBridgeServer();
}

void TForm2::WebBrowser1DocumentComplete() {
    if (!GameStarted)
        return;
    m_browser->Widget()->setVisible(true);
    m_browser->Widget()->setFocus();
    m_browser->ClearBodyBorderWidth();
    m_browser->ReadTitle([this](std::optional<std::u16string> title) {
        if (!title)
            return; // not an HTML document: the label keeps its text
        ui->Label1->setText(QString::fromStdU16String(*title));
        ui->Label1->adjustSize();
    });
}

bool TForm2::WebBrowser1FullScreen(bool on) {
    if (on == m_fullScreen)
        return true;
    m_fullScreen = on;
    if (on) {
        m_beforeFullScreen = geometry();
        ui->Panel1->hide();
        setGeometry(screen()->geometry()); // where no window manager does it
        showFullScreen();
    } else {
        // Hidden to the tray meanwhile, the window stays hidden; it comes back in its mode when
        // the player restores it.
        if (isVisible())
            showNormal();
        else
            setWindowState(windowState() & ~Qt::WindowFullScreen);
        TakeModeGeometry(m_beforeFullScreen);
        ui->Panel1->show();
    }
    AlignPanels();
    FormResize();
    return true;
}

void TForm2::RefreshGame() {
    if (m_browser->LocationURL().find(u"about:blank") != std::u16string::npos)
        return;
    m_browser->Refresh();
}

void TForm2::GraphicButton6Click() {
    m_browser->Navigate(u"about:blank");
    hide();
    TrayIcon1.SetVisible(false);
    Form1->show();
    Form1->LoadStartPage();
}

void TForm2::GraphicButton1Click() {
    if (!ConfirmYesNo(this, QStringLiteral("呜呜呜。。。"),
                      QStringLiteral("亲，确定要退出游戏吗？")))
        return;
    m_browser->Stop();
    m_closingItself = true;
    close(); // not the main window: it only hides
    m_closingItself = false;
    ExitTipTicks = 2;
    try {
        m_browser->Navigate(u"about:blank");
        TrayIcon1.SetVisible(false);
        Timer1.start();
        StopBridgeServer();
    } catch (...) {
        // Once more without the timer; a failure here reaches the application's report, and
        // the timer, if it runs, shows the countdown window.
        m_browser->Navigate(u"about:blank");
        TrayIcon1.SetVisible(false);
        StopBridgeServer();
    }
    Application->Destroying();
    Application->EndProcess();
}

void TForm2::Timer1Timer() {
    --ExitTipTicks;
    if (ExitTipTicks == 0) {
        Timer1.stop();
        Form3->show();
    }
}

bool TForm2::ShownToUser() const {
    return isVisible() && (TrayIcon1.Available() || !isMinimized());
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (Alt+F4, its close button) with no tray to come back from, the
    // window would be out of the player's reach while the game runs on: it is minimised instead,
    // as the hide button does then. With a tray, its icon brings the window back. Closed because
    // the program ends, it closes.
    if (!m_closingItself && !Application->IsDestroying() && !TrayIcon1.Available()) {
        event->ignore();
        HideToTray();
        return;
    }
    GameForm::closeEvent(event);
}

void TForm2::HideToTray() {
    if (!ShownToUser())
        return;
    if (!TrayIcon1.Available()) {
        showMinimized(); // its balloon would point at a tray that is not there
        return;
    }
    hide();
    TrayIcon1.SetBalloonTitle(FromCodePage(HiddenTitle936));
    TrayIcon1.SetBalloonHint(FromCodePage(HiddenText936));
    TrayIcon1.ShowBalloonHint();
}

void TForm2::RestoreFromTray() {
    if (!isVisible()) {
        show();
        raise();
        activateWindow();
    }
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void TForm2::ShowTip(const bridge::ShowTip& tip) {
    if (tip.title)
        TrayIcon1.SetBalloonTitle(QString::fromStdU16String(*tip.title));
    if (tip.text)
        TrayIcon1.SetBalloonHint(QString::fromStdU16String(*tip.text));
    if (tip.icon)
        TrayIcon1.SetBalloonFlags(*tip.icon);
    if (tip.show)
        TrayIcon1.ShowBalloonHint();
}

void TForm2::ShowPageNotification(const QString& title, const QString& text) {
    TrayIcon1.ShowMessage(title.left(63), text.left(255), bridge::BalloonIcon::Info);
}

void TForm2::QueueTip(const bridge::ShowTip& tip) {
    std::lock_guard lock(m_tipMutex);
    if (m_waitingTip) {
        m_waitingTip = game::MergeTips(*m_waitingTip, tip);
        return; // already on its way to the window's thread
    }
    m_waitingTip = tip;
    QMetaObject::invokeMethod(this, &TForm2::ShowWaitingTip, Qt::QueuedConnection);
}

void TForm2::ShowWaitingTip() {
    std::optional<bridge::ShowTip> tip;
    {
        std::lock_guard lock(m_tipMutex);
        tip = std::exchange(m_waitingTip, std::nullopt);
    }
    if (tip)
        ShowTip(*tip);
}

void TForm2::StartBridgeServer() {
    m_server.Start(GameBridgePort);
}

void TForm2::StopBridgeServer() {
    m_server.Stop();
}
