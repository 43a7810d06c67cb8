/*
 * Paints a pixmap at its own size and turns a left press followed by a left release inside the
 * widget into Click, only while enabled; every mouse move emits MouseMove.
 */
#include "platform/widgets/TImage.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TImage::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    if (!picture.isNull())
        setFixedSize(picture.deviceIndependentSize().toSize());
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A disabled button shows its picture faded, as image buttons usually do.
    if (!isEnabled())
        p.setOpacity(0.45);
    p.drawPixmap(0, 0, m_picture);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && isEnabled())
        emit Click();
}

void TImage::mouseMoveEvent(QMouseEvent*) {
    emit MouseMove();
}
