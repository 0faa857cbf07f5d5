#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class TForm3;
}

// What the countdown's last tick does: ends the process.
extern std::int32_t CloseCountdown;

// The close countdown window: a small tip above all other windows, see-through wherever it
// shows its pure blue background. Its close button ends the process.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    QTimer Timer1;              // the countdown's second; never started
    void GraphicButton1Click(); // the tip's close button: ends the program
    void Timer1Timer();         // a second of the countdown: the last ends the program

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyColourKey();

    std::unique_ptr<Ui::TForm3> ui;
};
