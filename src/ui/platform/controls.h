#pragma once
// The few controls of the two windows that Qt has no direct counterpart for. Each reports its
// events through a handler member; every call of a handler runs inside RunHandler, so an error
// that leaves it ends in the error box and the window runs on.

#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>
#include <functional>

namespace vormel {

// A drawing area: paints only through OnPaint and reports presses and releases of any mouse
// button, and moves of the pointer over it (or, while a button is held, anywhere), with the point
// in its own pixels; OnMouseLeave when the pointer has left it. It paints every one of its pixels
// itself, so Qt fills no background under it first.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* Parent);

    std::function<void(QPainter& Canvas)> OnPaint;
    std::function<void(Qt::MouseButton Button, QPoint Point)> OnMouseDown;
    std::function<void(Qt::MouseButtons Buttons, QPoint Point)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, QPoint Point)> OnMouseUp;
    std::function<void()> OnMouseLeave;
    // The wheel turned with Ctrl held, by Steps notches (positive: away from the user); other
    // turns scroll whatever holds the box.
    std::function<void(int Steps, QPoint Point)> OnWheel;

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
};

// A fixed picture that sizes itself to the picture (AutoSize) and reports presses, releases and
// moves with a button held like TPaintBox.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* Parent);

    void SetPicture(QImage NewPicture);
    // Each picture pixel shown as Zoom x Zoom screen pixels; the widget's size follows, and the
    // points reported stay the picture's pixels.
    void SetZoom(int NewZoom);
    const QImage& Picture() const { return Contents; }
    // A frame drawn over the picture on the screen (the picture itself is unchanged); a null
    // rectangle for none.
    void SetOutline(QRect Area);
    QRect Outline() const { return Framed; }
    static constexpr QRgb OutlineColour = 0xFFFF3030;

    std::function<void(Qt::MouseButton Button, QPoint Point)> OnMouseDown;
    std::function<void(Qt::MouseButtons Buttons, QPoint Point)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, QPoint Point)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    QPoint PicturePoint(QMouseEvent* Event) const;

    QImage Contents;
    QRect Framed;
    int Zoom = 1;
};

// A box for a small number: it keeps the keys that edit the number (digits, Backspace, Delete,
// the arrows left and right, without modifiers); every other key with a shortcut in the editor
// (Ctrl+Z, the tool keys, Escape...) goes to that shortcut, as it would with the box unfocused.
class TNumberBox : public QLineEdit {
public:
    explicit TNumberBox(QWidget* Parent);

protected:
    bool event(QEvent* Event) override;
};

// The main window's automatic scrolling: a scroll area without a frame whose viewport Qt never
// fills by itself. Whatever of the viewport the content does not cover is painted only by
// OnEraseBackground, which is asked on every paint of the viewport and decides whether to erase.
class TScrollBox : public QScrollArea {
public:
    explicit TScrollBox(QWidget* Parent);

    std::function<void(QPainter& Canvas, const QRect& ClientRect)> OnEraseBackground;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

}  // namespace vormel
