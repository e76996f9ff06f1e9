#include "ui/platform/window_frame.h"

#include <QWidget>

namespace vormel {

QSize FrameExtent(const QWidget& Window) {
    QSize Extent = Window.frameGeometry().size() - Window.geometry().size();
    return Extent.expandedTo(QSize(0, 0));
}

void SetOuterGeometry(QWidget& Window, int Left, int Top, int Width, int Height) {
    QSize Extent = FrameExtent(Window);
    Window.move(Left, Top);
    Window.resize(Width - Extent.width(), Height - Extent.height());
}

void KeepOuterSize(QWidget& Window, QSize& Known) {
    QSize Extent = FrameExtent(Window);
    if (Extent == Known) return;
    QSize Change = Extent - Known;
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
