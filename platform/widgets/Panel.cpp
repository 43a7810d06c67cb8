/*
 * A frame that fills its background with a chosen colour and re-emits mouse moves and resizes as
 * signals.
 */
#include "platform/widgets/Panel.h"

Panel::Panel(QWidget* parent) : QFrame(parent) {
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(true);
}

void Panel::SetColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    // The Window colour is painted only when auto-fill is on.
    setAutoFillBackground(true);
}

void Panel::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove();
    QFrame::mouseMoveEvent(event);
}

void Panel::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so Resize handlers already see the new size.
    QFrame::resizeEvent(event);
    emit Resize();
}
