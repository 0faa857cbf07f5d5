#pragma once

#include <QPixmap>
#include <QWidget>

// The skinned three-state image button of every skinned window. It paints one of three pictures
// (skins) chosen by what the mouse does, and fires OnClick when the left button is released over
// its normal skin. To assistive technology it is a push button named by its accessible name
// (the words its picture shows, which the window gives it), whose press action clicks it. With
// the keyboard's focus (KeyboardWalk gives it) it shows a focus mark.
class TGraphicButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap SkinNormal READ SkinNormal WRITE setSkinNormal)
    Q_PROPERTY(QPixmap SkinOver READ SkinOver WRITE setSkinOver)
    Q_PROPERTY(QPixmap SkinDown READ SkinDown WRITE setSkinDown)
public:
    // A new button is 50 x 50 at (0, 0) and shows nothing until its skins are set.
    explicit TGraphicButton(QWidget* parent = nullptr);

    const QPixmap& SkinNormal() const { return m_skinNormal; }
    const QPixmap& SkinOver() const { return m_skinOver; }
    const QPixmap& SkinDown() const { return m_skinDown; }

    // A null picture leaves the skin as it is; otherwise the picture is copied.
    void SetSkinNormal(const QPixmap* picture);
    void SetSkinOver(const QPixmap* picture);
    void SetSkinDown(const QPixmap* picture);
    // The same, for layouts.
    void setSkinNormal(const QPixmap& picture) { SetSkinNormal(&picture); }
    void setSkinOver(const QPixmap& picture) { SetSkinOver(&picture); }
    void setSkinDown(const QPixmap& picture) { SetSkinDown(&picture); }

    // What a click with the mouse does, for the button's press action.
    void Click() { emit OnClick(this); }

signals:
    void OnClick(TGraphicButton* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Draws a skin at once over whatever the button showed; the next repaint for any other
    // cause shows the normal skin again.
    void drawBmp(const QPixmap& skin);
    void GlyphChanged();

    QPixmap m_skinNormal;
    QPixmap m_skinOver;
    QPixmap m_skinDown;
    const QPixmap* m_drawing = nullptr;
};
