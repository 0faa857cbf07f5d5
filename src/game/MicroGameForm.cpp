#include "MicroGameForm.h"

#include <QVBoxLayout>

std::uint16_t GameBridgePort = 10803;

TForm2::TForm2(browser::BrowserFactory makeBrowser, QWidget* parent)
    : GameForm(parent, Qt::Window | Qt::FramelessWindowHint),
      m_server({bridge::ServerKind::Game, 1, {}, {}}) {
    setWindowTitle(QStringLiteral("Varnel"));
    resize(1208, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_browser = makeBrowser(this);
    m_browser->Widget()->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(m_browser->Widget());
    setStyleSheet(QStringLiteral("TForm2 { background: black; }"));
}

void TForm2::StartGame(std::int32_t, const std::u16string& url) {
    m_browser->Navigate(url);
    GameStarted = true;
    StartBridgeServer();
}

void TForm2::StartBridgeServer() {
    m_server.Start(GameBridgePort);
}

void TForm2::StopBridgeServer() {
    m_server.Stop();
}
