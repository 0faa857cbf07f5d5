#include "MicroGameForm.h"

#include <QVBoxLayout>

TForm2::TForm2(browser::BrowserFactory makeBrowser, QWidget* parent)
    : GameForm(parent, Qt::Window | Qt::FramelessWindowHint) {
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
}
