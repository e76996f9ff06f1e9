#pragma once
// Window sizes in the form descriptions are outer sizes, the window manager's frame included.
// Qt sizes and limits a top-level widget without that frame, and the frame's extent is known
// only once the window manager has framed the window (after the first show); so the outer
// values are turned into widget values by subtracting the current frame extent, and the windows
// apply them again whenever the frame may have changed (on show, move and resize). Before the
// window has a frame, the widget values equal the outer values.

#include <QSize>

class QWidget;

namespace vormel {

// Outer size minus widget size: what the frame adds in each direction.
QSize FrameExtent(const QWidget& Window);

// Places the frame's top-left at (Left, Top) and sizes the frame to Width x Height.
void SetOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height);

// When the frame's extent differs from Known (the extent last seen, zero at first), gives the
// difference back out of the widget's size, so the outer size stays what it was; then Known
// becomes the current extent.
void KeepOuterSize(QWidget& Window, QSize& Known);

// The frame is always exactly Width wide and at most MaxHeight tall (maximised included);
// the minimum height stays the system's.
void SetOuterSizeLimits(QWidget& Window, int Width, int MaxHeight);

}  // namespace vormel
