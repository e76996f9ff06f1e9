#pragma once
// Window sizes in the form descriptions are outer sizes, the window manager's frame included.
// Qt sizes and limits a top-level widget without that frame, and the frame's extent is known
// only once the window manager has framed the window (after the first show); so the outer
// values are turned into widget values by subtracting the current frame extent, and the windows
// apply them again whenever the frame may have changed (on show, move and resize). Before the
// window has a frame, the widget values equal the outer values.

#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace vormel {

// Outer size minus widget size: what the frame adds in each direction.
QSize FrameExtent(const QWidget& Window);

// Places the frame's top-left at (Left, Top) and sizes the frame to Width x Height.
void SetOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height);

// The part of the screen windows may cover (without task bars and docks): that of the screen
// holding Point, else the primary screen's.
QRect AvailableScreenArea(QPoint Point);
// Gives the area instead of the screens (tests); an empty hook restores them.
using TScreenAreaHook = std::function<QRect()>;
void SetScreenAreaHook(TScreenAreaHook Hook);

// Outer, moved up and left as far as needed to lie inside Area, and shortened to Area's height
// where it is taller. The width stays (the main window's is fixed); a wider window keeps
// Area's left edge.
QRect FitIntoArea(QRect Outer, QRect Area);

// Where the editor places its two windows (outer frames) in Area so that neither covers the
// other: the picker fitted into Area, the main window no wider than what is left beside it and
// fitted too; where they still meet, the main window goes to the picker's right, else to its
// left, else the picker to Area's left edge with the main window beside it.
struct TWindowPlaces {
    QRect Main;
    QRect Picker;
};
TWindowPlaces PlaceSideBySide(QRect Main, QRect Picker, QRect Area);

// SetOuterGeometry with the rectangle FitIntoArea gives for the available screen area.
void SetFittedOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height);

// When the frame's extent differs from Known (the extent last seen, zero at first), gives the
// difference back out of the widget's size, so the outer size stays what it was; then Known
// becomes the current extent.
void KeepOuterSize(QWidget& Window, QSize& Known);

// The frame is always exactly Width wide and at most MaxHeight tall (maximised included);
// the minimum height stays the system's.
void SetOuterSizeLimits(QWidget& Window, int Width, int MaxHeight);

}  // namespace vormel
