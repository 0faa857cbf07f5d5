#include "MicroEnterForm.h"

#include "AnsiCodePage.h"
#include "ColourKey.h"
#include "ConfirmBox.h"
#include "FrameDragger.h"
#include "InputState.h"
#include "KeyboardWalk.h"
#include "LauncherFilter.h"
#include "LogFile.h"
#include "WindowPlacement.h"
#include "ui_MicroEnterForm.h"

#include <algorithm>
#include <ctime>
#include <utility>

std::int32_t ChannelId = 0;
bool FirstBlankPending = false;
std::uint16_t LauncherBridgePort = 3581;

namespace {

constexpr int LauncherWidth = 1127;
constexpr int LauncherHeight = 621;

} // namespace

TForm1::TForm1(LauncherSettings settings, QWidget* parent)
    : LauncherForm(parent, Qt::Window | Qt::FramelessWindowHint), ui(new Ui::TForm1),
      m_settings(std::move(settings)),
      m_server({.kind = bridge::ServerKind::Launcher,
                .onAction = [this](const bridge::WindowAction& action) {
                    // On a connection's thread: the navigation happens on the window's, later.
                    const std::u16string address = std::get<bridge::JumpTo>(action).address;
                    QMetaObject::invokeMethod(
                        this, [this, address] { m_browser->Navigate(address); },
                        Qt::QueuedConnection);
                }}) {
    ui->setupUi(this);
    setFixedSize(LauncherWidth, LauncherHeight);
    QFont tahoma = font();
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // The pictures and the version label are the window's own surface: pressing them drags it.
    for (QWidget* surface : {static_cast<QWidget*>(ui->Image1), static_cast<QWidget*>(ui->Label1),
                             static_cast<QWidget*>(ui->Image2)})
        surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    PrepareColourKeyedWindow(this);
    ApplyColourKey();

    m_browser = m_settings.makeBrowser(ui->Panel6);
    m_browser->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->Widget()->setGeometry(0, 0, ui->Panel6->width(), ui->Panel6->height());
    m_browser->Widget()->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_browser->SetPageChannel(
        [this](const std::string& message) {
            const bridge::Outcome o = m_server.Ask(message);
            return browser::PageAnswer{o.reply, text::FromAnsi(o.reply), o.close, o.error};
        },
        bridge::LongestMessage);
    m_browser->SetOnNavigateComplete2(
        [this](const std::u16string& url, const browser::NavigationSource& source) {
            WebBrowser1NavigateComplete2(url, source);
        });
    m_browser->SetOnBeforeNavigate2(
        [this](const std::u16string& url) { return WebBrowser1BeforeNavigate2(url); });

    connect(ui->GraphicButton0, &TGraphicButton::OnClick, this, &TForm1::GraphicButton0Click);
    connect(ui->GraphicButton1, &TGraphicButton::OnClick, this, &TForm1::GraphicButton1Click);
    connect(ui->GraphicButton2, &TGraphicButton::OnClick, this, &TForm1::GraphicButton2Click);
    connect(ui->GraphicButton3, &TGraphicButton::OnClick, this, &TForm1::GraphicButton3Click);
    connect(ui->GraphicButton4, &TGraphicButton::OnClick, this, &TForm1::GraphicButton4Click);
    connect(ui->GraphicButton5, &TGraphicButton::OnClick, this, &TForm1::GraphicButton5Click);
    connect(ui->GraphicButton6, &TGraphicButton::OnClick, this, &TForm1::GraphicButton6Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // F6 from the page to the buttons, the links first, then clearing the cache, minimising and
    // the exit; owned by the window.
    new KeyboardWalk(this, [this] { return m_browser->Widget(); },
                     {ui->GraphicButton0, ui->GraphicButton2, ui->GraphicButton3,
                      ui->GraphicButton4, ui->GraphicButton6, ui->GraphicButton1,
                      ui->GraphicButton5});

    CentreOnFirstShow(this);
    new FrameDragger(this, launcher::HitTest); // owned by the window

    Timer1.setInterval(60000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();

    ShortcutName.clear();
    ChannelId = m_settings.channelId;
    FirstBlankPending = true;
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    Application->SetOnMessage(
        [this](const MessageRecord& msg, bool& handled) { AEMessage(msg, handled); });
    m_browser->Navigate(u"about:blank");
    ShowDebugRow(false);
    LoadStartPage();
    InstallShortcuts();
    StartBridgeServer();
}

void TForm1::InstallShortcuts() {
    if (m_settings.shortcutShell)
        desktop::InstallShortcuts(ShortcutName, *m_settings.shortcutShell);
}

namespace {
class LauncherFilterHost : public launcher::FilterHost {
public:
    explicit LauncherFilterHost(QWidget* browser) : m_browser(browser) {}
    bool CtrlDown() const override { return input::CtrlDown(); }
    bool InsideBrowser(QObject* target) const override {
        return input::LiesInside(target, m_browser);
    }

private:
    QWidget* m_browser;
};
} // namespace

void TForm1::AEMessage(const MessageRecord& msg, bool& handled) {
    launcher::FilterMessage(msg, handled, LauncherFilterHost(m_browser->Widget()));
}

void TForm1::StartBridgeServer() {
    if (m_server.Start(LauncherBridgePort))
        ui->Edit1->setText(QStringLiteral("TCPServer Start："));
}

void TForm1::StopBridgeServer() {
    m_server.Stop();
}

void TForm1::ApplyColourKey() {
    const LauncherSurface surface =
        m_settings.surface.valid() ? m_settings.surface.get() : LoadLauncherSurface();
    m_settings.surface = {}; // the picture lives on in the label alone
    ui->Image1->setPixmap(QPixmap::fromImage(surface.picture));
    setMask(surface.opaque);
    // An opaque picture covers the whole window: nothing is painted under it first.
    setAttribute(Qt::WA_OpaquePaintEvent, !surface.picture.hasAlphaChannel());
}

void TForm1::LoadStartPage() {
    if (ChannelId == 0) {
        m_browser->Navigate(u"about:blank");
        ShowDebugRow(true);
        return;
    }
    m_random.Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    m_browser->Navigate(launcher::StartPageUrl(m_settings.endpoints, ChannelId, m_random.Draw()));
}

// Hidden, the address box still lays its text out, and the full-width colon of the bridge's
// "started" text would load a Chinese face at the box's size (a megabyte and more) for nobody to
// see: a hidden box draws with its own face alone.
void TForm1::ShowDebugRow(bool visible) {
    QFont font = ui->Edit1->font();
    font.setStyleStrategy(visible ? QFont::PreferDefault : QFont::NoFontMerging);
    ui->Edit1->setFont(font);
    ui->Edit1->setVisible(visible);
    ui->Button1->setVisible(visible);
}

void TForm1::OpenLink(int type) {
    m_settings.openUrl(launcher::LinkUrl(m_settings.endpoints, ChannelId, type, m_random.Draw()));
}

void TForm1::ExecScript(const std::u16string& script) {
    m_browser->ExecScript(script);
}

void TForm1::GraphicButton1Click() {
    showMinimized();
}

void TForm1::GraphicButton5Click() {
    if (Timer1.isActive())
        Timer1.stop();
    StopBridgeServer();
    close();
    Application->Destroying();
}

void TForm1::GraphicButton6Click() {
    if (!ConfirmYesNo(this, QStringLiteral("确认"), QStringLiteral("确定要清除浏览器缓存？")))
        return;
    setCursor(Qt::WaitCursor);
    m_settings.clearUrlCache();
    unsetCursor();
}

void TForm1::Button1Click() {
    m_browser->Navigate(ui->Edit1->text().toStdU16String());
}

void TForm1::Timer1Timer() {
    StopBridgeServer();
    Timer1.stop();
}

void TForm1::WebBrowser1NavigateComplete2(const std::u16string& url,
                                          const browser::NavigationSource& source) {
    using Kind = launcher::NavigationDecision::Kind;
    const launcher::NavigationDecision decision =
        launcher::ClassifyNavigation(url, FirstBlankPending, m_settings.endpoints);
    if (decision.kind == Kind::FirstBlank) {
        for (std::u16string_view script : launcher::StartupScripts)
            ExecScript(std::u16string(script));
        FirstBlankPending = false;
        return;
    }
    if (!std::exchange(m_started, true))
        emit Started();
    if (decision.kind == Kind::LoadGame && !source.topLevel &&
        !launcher::IsOwnSite(source.requester, m_settings.endpoints)) {
        text::Log(u"launcher: refused a load-game address from a frame that is not of the "
                  u"client's own sites");
    } else if (decision.kind == Kind::LoadGame || decision.kind == Kind::GamePage) {
        if (MayHandOff(decision.gameUrl)) {
            HandOff(decision.gameUrl,
                    launcher::HandOffVoucher(decision, source.topLevel, source.requester));
        } else if (source.topLevel) {
            LoadStartPage(); // not left on the empty page of the refused address
            return;
        }
    }
    ui->Edit1->setText(QString::fromStdU16String(m_browser->LocationURL()));
}

bool TForm1::MayHandOff(const std::u16string& gameUrl) {
    if (launcher::IsWebAddress(gameUrl))
        return true;
    // The scheme only: the address may carry the player's tokens.
    const std::u16string scheme = gameUrl.substr(0, std::min<std::size_t>(gameUrl.find(u':'), 20));
    text::Log(u"launcher: refused a game address that is not a web address (" + scheme + u":)");
    return false;
}

bool TForm1::WebBrowser1BeforeNavigate2(const std::u16string& url) {
    const launcher::NavigationDecision decision =
        launcher::ClassifyNavigation(url, false, m_settings.endpoints);
    if (decision.kind != launcher::NavigationDecision::Kind::GamePage ||
        !MayHandOff(decision.gameUrl))
        return false;
    // Out of the engine's call first: the hand-off navigates the same browser.
    QMetaObject::invokeMethod(
        this,
        [this, gameUrl = decision.gameUrl] {
            HandOff(gameUrl, {}); // a game page: its prefix's site is the client's own
            ui->Edit1->setText(QString::fromStdU16String(m_browser->LocationURL()));
        },
        Qt::QueuedConnection);
    return true;
}

void TForm1::HandOff(const std::u16string& gameUrl, const std::u16string& voucher) {
    StopBridgeServer();
    m_browser->HandChannelToGame(gameUrl, voucher);
    m_browser->Navigate(u"about:blank");
    m_browser->Stop();
    // The game window comes up before the launcher goes: while one of its windows is active the
    // program keeps the foreground. The other way round, the system may hand the foreground to
    // another program's window in between, and the game window comes up beneath it.
    Form2->show();
    hide();
    Form2->StartGame(ChannelId, gameUrl);
    // Hidden until the game returns, the launcher holds no renderer meanwhile, nor its decoded
    // background, nor, once the browser has let go of its view, a native window with the
    // buffers and the drawing context that the system and Qt keep for it (megabytes each).
    // The window keeps its shape and place, and is made again as it next shows.
    m_browser->Release([this] {
        if (isHidden())
            destroy();
    });
    ui->Image1->clear();
}

void TForm1::showEvent(QShowEvent* event) {
    if (ui->Image1->pixmap().isNull())
        ApplyColourKey(); // back from a game
    LauncherForm::showEvent(event);
}
