#include "MicroShowCloseTipForm.h"

#include "ColourKey.h"
#include "Forms.h"
#include "KeyboardWalk.h"
#include "TGraphicBtn.h"
#include "ui_MicroShowCloseTipForm.h"

std::int32_t CloseCountdown = 7;

namespace {
const QColor KeyBlue(0, 0, 255);
} // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(new Ui::TForm3) {
    ui->setupUi(this);
    setFixedSize(350, 133);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, KeyBlue);
    setPalette(blue);
    PrepareColourKeyedWindow(this);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    for (QLabel* label : {ui->Label1, ui->Label2}) {
        label->setFont(tahoma);
        QPalette lime = label->palette();
        lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
        label->setPalette(lime);
    }
    connect(ui->GraphicButton1, &TGraphicButton::OnClick, this, &TForm3::GraphicButton1Click);
    new KeyboardWalk(this, {}, {ui->GraphicButton1}); // F6 to the close button; owned here
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
}

TForm3::~TForm3() = default;

void TForm3::ApplyColourKey() {
    // Every pixel of exactly the key colour lets the pointer through to what lies beneath. The
    // shape is read off the window drawn on its key colour; where alpha cuts the key, the
    // window then leaves its background undrawn.
    setAutoFillBackground(true);
    setMask(OpaqueRegion(grab().toImage(), KeyBlue.rgb()));
    setAutoFillBackground(!ColourKeyByAlpha());
}

void TForm3::showEvent(QShowEvent* event) {
    // The labels size themselves to their texts as the window shows rather than when it is
    // built at start-up: the Chinese text takes a face of its own at this size, a megabyte and
    // more that a game never needs until it ends.
    for (QLabel* label : {ui->Label1, ui->Label2})
        label->adjustSize();
    QWidget::showEvent(event);
    ApplyColourKey();
    // The tip says the window closes by itself, and with the game window gone nothing else
    // would end the process: the countdown runs from the moment it shows.
    Timer1.start();
}

void TForm3::GraphicButton1Click() {
    Application->EndProcess();
}

void TForm3::Timer1Timer() {
    if (CloseCountdown <= 0) {
        Application->EndProcess();
        return;
    }
    ui->Label2->setText(QString::asprintf("%i", CloseCountdown));
    ui->Label2->adjustSize();
    ApplyColourKey();
    --CloseCountdown;
}
