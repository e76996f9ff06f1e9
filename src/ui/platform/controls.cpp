/*
 * Qt's mouse, wheel and paint events become calls of the handler members here, and an event whose
 * handler is unset goes no further. TPaintBox reports points as whole widget pixels, while TImage
 * first divides them down by its zoom. TImage's setters store the picture, zoom or outline and ask
 * for a repaint, and its paintEvent draws from those three alone. TNumberBox and TScrollBox
 * instead change how Qt treats shortcuts and the viewport's background.
 */
#include "ui/platform/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/platform/error_box.h"

namespace vormel {

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is held, which is what TImage relies
    // on.
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter Canvas(this);
    RunHandler(window(), [&] { OnPaint(Canvas); });
}

void TPaintBox::mousePressEvent(QMouseEvent* Event) {
    if (!OnMouseDown) return;
    QPoint Point = Event->position().toPoint();
    RunHandler(window(), [&] { OnMouseDown(Event->button(), Point); });
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event) {
    if (!OnMouseMove) return;
    QPoint Point = Event->position().toPoint();
    RunHandler(window(), [&] { OnMouseMove(Event->buttons(), Point); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event) {
    if (!OnMouseUp) return;
    QPoint Point = Event->position().toPoint();
    RunHandler(window(), [&] { OnMouseUp(Event->button(), Point); });
}

void TPaintBox::wheelEvent(QWheelEvent* Event) {
    if (!OnWheel || !(Event->modifiers() & Qt::ControlModifier)) {
        // An ignored wheel event passes to the parent widget, which can then scroll.
        Event->ignore();
        return;
    }
    Event->accept();
    // A notch is 120 units and the division drops the remainder: 240 gives 2, -120 gives -1, and a
    // finer turn of 40 gives 0, which OnWheel still receives.
    const int Steps = Event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    const QPoint Point = Event->position().toPoint();
    RunHandler(window(), [&] { OnWheel(Steps, Point); });
}

void TPaintBox::leaveEvent(QEvent* Event) {
    QWidget::leaveEvent(Event);
    if (OnMouseLeave) RunHandler(window(), [&] { OnMouseLeave(); });
}

TImage::TImage(QWidget* Parent) : QWidget(Parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TImage::SetPicture(QImage NewPicture) {
    Contents = std::move(NewPicture);
    setFixedSize(Contents.size() * Zoom);
    // A new picture of the same size causes no resize, so the repaint must be asked for.
    update();
}

// NewZoom must be at least 1, because PicturePoint divides by it.
void TImage::SetZoom(int NewZoom) {
    Zoom = NewZoom;
    setFixedSize(Contents.size() * Zoom);
    update();
}

QPoint TImage::PicturePoint(QMouseEvent* Event) const {
    const QPoint Point = Event->position().toPoint();
    // Rounded down, so that a point left of or above the picture stays outside it.
    auto Floor = [this](int Pixel) { return Pixel >= 0 ? Pixel / Zoom : -1 - (-1 - Pixel) / Zoom; };
    return {Floor(Point.x()), Floor(Point.y())};
}

void TImage::SetOutline(QRect Area) {
    if (Area == Framed) return;
    Framed = Area;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter Canvas(this);
    if (Contents.isNull()) {
        Canvas.fillRect(rect(), palette().window());
        return;
    }
    Canvas.drawImage(QRect(QPoint(0, 0), Contents.size() * Zoom), Contents);
    if (!Framed.isNull()) {
        Canvas.setPen(QColor::fromRgb(OutlineColour));
        // A one-pixel pen covers one pixel more than the rectangle's width and height. At Zoom 2,
        // an area 4 wide from x = 3 starts at 6 and is 8 wide; reduced to 7, its frame covers
        // pixels 6 to 13.
        Canvas.drawRect(
            QRect(Framed.topLeft() * Zoom, Framed.size() * Zoom).adjusted(0, 0, -1, -1));
    }
}

void TImage::mousePressEvent(QMouseEvent* Event) {
    if (!OnMouseDown) return;
    QPoint Point = PicturePoint(Event);
    RunHandler(window(), [&] { OnMouseDown(Event->button(), Point); });
}

void TImage::mouseMoveEvent(QMouseEvent* Event) {
    if (!OnMouseMove) return;
    QPoint Point = PicturePoint(Event);
    RunHandler(window(), [&] { OnMouseMove(Event->buttons(), Point); });
}

void TImage::mouseReleaseEvent(QMouseEvent* Event) {
    if (!OnMouseUp) return;
    QPoint Point = PicturePoint(Event);
    RunHandler(window(), [&] { OnMouseUp(Event->button(), Point); });
}

TNumberBox::TNumberBox(QWidget* Parent) : QLineEdit(Parent) {}

bool TNumberBox::event(QEvent* Event) {
    // Qt asks the focused widget with this event before it runs a shortcut. QLineEdit would claim
    // printable keys such as X, so they are turned down before it sees them.
    if (Event->type() == QEvent::ShortcutOverride) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool Digit = Key->key() >= Qt::Key_0 && Key->key() <= Qt::Key_9;
        const bool Editing = Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete ||
                             Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Right;
        // Digits typed on the keypad carry KeypadModifier and still count as plain.
        const bool Plain = (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!(Plain && (Digit || Editing))) {
            // Neither taken nor handled: the shortcut, if any, runs.
            Event->ignore();
            return false;
        }
    }
    return QLineEdit::event(Event);
}

TScrollBox::TScrollBox(QWidget* Parent) : QScrollArea(Parent) {
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setAutoFillBackground(false);
}

void TScrollBox::paintEvent(QPaintEvent*) {
    if (!OnEraseBackground) return;
    // A scroll area's paint events are those of its viewport, so the painter has to open there and
    // not on the widget itself.
    QPainter Canvas(viewport());
    RunHandler(window(), [&] { OnEraseBackground(Canvas, viewport()->rect()); });
}

}  // namespace vormel
