/*
 * Converts between sizes with and without the window manager's frame, and works out where windows
 * fit on a screen. The rectangle functions only calculate; the others read the frame's current
 * extent and apply the result to a widget. An empty area means no screen is known and leaves
 * rectangles as they were.
 */
#include "ui/platform/window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vormel {

namespace {
TScreenAreaHook& Hook() {
    static TScreenAreaHook Instance;
    return Instance;
}
}  // namespace

QSize FrameExtent(const QWidget& Window) {
    QSize Extent = Window.frameGeometry().size() - Window.geometry().size();
    return Extent.expandedTo(QSize(0, 0));
}

void SetOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height) {
    QSize Extent = FrameExtent(Window);
    // Qt's move places the frame's corner, while resize takes the size without the frame, so only
    // the size is reduced.
    Window.move(Left, Top);
    Window.resize(Width - Extent.width(), Height - Extent.height());
}

void SetScreenAreaHook(TScreenAreaHook NewHook) { Hook() = std::move(NewHook); }

QRect AvailableScreenArea(QPoint Point) {
    if (Hook()) return Hook()();
    QScreen* Screen = QGuiApplication::screenAt(Point);
    if (Screen == nullptr) Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr ? Screen->availableGeometry() : QRect();
}

QRect FitIntoArea(QRect Outer, QRect Area) {
    if (Area.isEmpty()) return Outer;
    Outer.setHeight(std::min(Outer.height(), Area.height()));
    // QRect's right() is left + width - 1, hence the + 1. In an area 1920 wide from 0, a window
    // 400 wide at 1800 moves to 1919 + 1 - 400 = 1520. The outer max lets the left edge win when
    // the window is too wide.
    const int Left =
        std::max(Area.left(), std::min(Outer.left(), Area.right() + 1 - Outer.width()));
    const int Top = std::max(Area.top(), std::min(Outer.top(), Area.bottom() + 1 - Outer.height()));
    Outer.moveTo(Left, Top);
    return Outer;
}

TWindowPlaces PlaceSideBySide(QRect Main, QRect Picker, QRect Area) {
    if (Area.isEmpty()) return {Main, Picker};
    Picker = FitIntoArea(Picker, Area);
    Main.setWidth(std::min(Main.width(), Area.width() - Picker.width()));
    Main = FitIntoArea(Main, Area);
    if (!Main.intersects(Picker)) return {Main, Picker};
    // Main would end at Picker.right() + Main.width(): a picker ending at 299 and a width of 800
    // give 1099.
    if (Picker.right() + Main.width() <= Area.right()) {
        Main.moveLeft(Picker.right() + 1);
    } else if (Picker.left() - Main.width() >= Area.left()) {
        Main.moveRight(Picker.left() - 1);
    } else {
        // The width limit above makes both fit once the picker starts at the area's edge.
        Picker.moveLeft(Area.left());
        Main.moveLeft(Picker.right() + 1);
    }
    return {Main, Picker};
}

void SetFittedOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height) {
    const QRect Fitted =
        FitIntoArea(QRect(Left, Top, Width, Height), AvailableScreenArea(QPoint(Left, Top)));
    SetOuterGeometry(Window, Fitted.left(), Fitted.top(), Fitted.width(), Fitted.height());
}

void KeepOuterSize(QWidget& Window, QSize& Known) {
    QSize Extent = FrameExtent(Window);
    if (Extent == Known) return;
    QSize Change = Extent - Known;
    // Stored before the resize, so a call from the resulting resize event finds no difference and
    // stops. With Known at 0x0 and a 16x39 frame, an 800x600 widget becomes 784x561.
    Known = Extent;
    Window.resize(Window.size() - Change);
}

void SetOuterSizeLimits(QWidget& Window, int Width, int MaxHeight) {
    QSize Extent = FrameExtent(Window);
    int InnerWidth = Width - Extent.width();
    int InnerMaxHeight = MaxHeight - Extent.height();
    // Only real changes: these are applied from resize events and must not start a new one.
    if (Window.minimumWidth() != InnerWidth) Window.setMinimumWidth(InnerWidth);
    if (Window.maximumWidth() != InnerWidth) Window.setMaximumWidth(InnerWidth);
    if (Window.maximumHeight() != InnerMaxHeight) Window.setMaximumHeight(InnerMaxHeight);
}

}  // namespace vormel
