#pragma once

#include <QWidget>

// The close countdown window: a small tip above all other windows.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};
